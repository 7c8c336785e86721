// The arguments from msvcrt, the C runtime of Windows itself, which mingw-w64 builds for
// unless it is built for the UCRT.

#include "wide_arguments.h"

// msvcrt's parser of the wide command line, which its start-up code calls for wmain; its
// fourth argument asks for wildcards to be expanded.
extern "C" {
struct StartupInfo {
  int new_mode;
};
// NOLINTNEXTLINE(bugprone-reserved-identifier)
__declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                                                 int expand_wildcards, StartupInfo* info);
}

bool read_wide_arguments(int* argc, wchar_t*** argv) {
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  return __wgetmainargs(argc, argv, &environment, 0, &info) >= 0 && *argv != nullptr;
}
