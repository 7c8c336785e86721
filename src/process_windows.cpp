#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "output.h"
#include "process.h"
#include "utf16.h"

// The C runtime's own parser of the command line in its wide form, which gives the
// arguments that main gets before their conversion to the ANSI code page; and whether it
// expands wildcards, as the program was linked to. Both are msvcrt's, and are what MinGW's
// start-up code uses for wmain.
extern "C" {
struct StartupInfo {
  int new_mode;
};
// NOLINTNEXTLINE(bugprone-reserved-identifier)
__declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                                                 int expand_wildcards, StartupInfo* info);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern int _dowildcard;
}

namespace {

[[noreturn]] void fail(int error) {
  diagnose({"cannot read the command line: ", std::strerror(error)});
  std::exit(1);
}

}  // namespace

void prepare_process() {
  // A write to a closed pipe fails with an error on Windows already. What remains is the
  // dialog box the system may open on a drive error, which would hold a build up.
  (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void process_arguments(int* argc, char*** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  if (__wgetmainargs(&count, &wide, &environment, _dowildcard, &info) < 0 || wide == nullptr)
    fail(ENOMEM);

  // One block: the pointers, then the texts.
  const auto arguments = static_cast<std::size_t>(count);
  std::size_t size = (arguments + 1) * sizeof(char*);
  for (std::size_t i = 0; i < arguments; ++i) {
    size += utf8_size_of_utf16(wide[i]) + 1;
  }
  auto** utf8 = static_cast<char**>(std::malloc(size));
  if (utf8 == nullptr) fail(ENOMEM);
  char* out = reinterpret_cast<char*>(utf8 + arguments + 1);
  for (std::size_t i = 0; i < arguments; ++i) {
    utf8[i] = out;
    out = put_utf16_as_utf8(out, wide[i]);
    *out++ = '\0';
  }
  utf8[arguments] = nullptr;
  *argc = count;
  *argv = utf8;
}
