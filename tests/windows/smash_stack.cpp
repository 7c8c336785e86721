// Overwrites its own stack beyond a buffer, as a bug would, in a function that the stack
// protector guards, linked with the program's own guard and its failure.
//
//   tabmix_smash_stack <text of more than 8 bytes>
//
// Ends as the guard's failure ends a program; exits 0 if the overrun went unseen, 2 when
// given no text.

#include <cstdio>
#include <cstring>

namespace {

__attribute__((noinline)) void copy(const char* text) {
  char buffer[8];
  // Through a pointer the compiler cannot follow, so that it neither refuses nor drops it.
  char* volatile target = buffer;
  std::strcpy(target, text);
  std::printf("%c\n", target[0]);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  copy(argv[1]);
  return 0;
}
