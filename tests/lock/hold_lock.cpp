// Holds the lock that runs of tabmix take on the directory of a pair, as a run writing the
// pair there would, for the tests of the runs that wait for it.
//
//   tabmix_hold_lock <file> <ready file> <release file>
//
// Takes the lock of the directory that holds <file> (relative to the current directory),
// alone, creates the ready file, and holds the lock until the release file exists (looked
// for every few milliseconds), then exits 0. Exits 1 when the lock cannot be had.

#include <cstdio>

#include "directory_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

bool exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  (void)std::fclose(file);
  return true;
}

void wait_a_moment() {
#ifdef _WIN32
  Sleep(2);
#else
  const timespec interval{0, 2000000};
  nanosleep(&interval, nullptr);
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: tabmix_hold_lock file ready-file release-file\n", stderr);
    return 2;
  }
  DirectoryLock lock;
  if (const int error = lock_directory(argv[1], LockKind::exclusive, &lock); error != 0) {
    std::fprintf(stderr, "tabmix_hold_lock: cannot lock the directory of %s: error %d\n", argv[1],
                 error);
    return 1;
  }
  std::FILE* ready = std::fopen(argv[2], "wb");
  if (ready == nullptr || std::fclose(ready) != 0) {
    std::fprintf(stderr, "tabmix_hold_lock: cannot create %s\n", argv[2]);
    return 1;
  }
  while (!exists(argv[3])) wait_a_moment();
  unlock_directory(&lock);
  return 0;
}
