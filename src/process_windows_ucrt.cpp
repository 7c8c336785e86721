// The arguments from the UCRT, the C runtime of MSVC and of MSYS2's UCRT64, which has no
// __wgetmainargs: the wide arguments are set up on request, as its start-up code for wmain
// does.

#include <cstdlib>

#include "wide_arguments.h"

// From the UCRT's <corecrt_startup.h>, which mingw-w64 lacks: sets __argc and __wargv from
// the command line, in one of three modes.
extern "C" int __cdecl _configure_wide_argv(int mode);  // NOLINT(bugprone-reserved-identifier)

namespace {
// The mode that splits the command line and expands no wildcard.
constexpr int unexpanded_arguments = 1;
}  // namespace

bool read_wide_arguments(int* argc, wchar_t*** argv) {
  if (_configure_wide_argv(unexpanded_arguments) != 0) return false;
  *argc = *__p___argc();
  *argv = *__p___wargv();
  return *argv != nullptr;
}
