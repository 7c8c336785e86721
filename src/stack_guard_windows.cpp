// The stack protector's guard and its failure, for MinGW builds. GCC's support library for
// them, libssp, seeds the guard in a constructor through CryptAcquireContextA and
// CryptGenRandom, which load a cryptographic provider and, with it, the user interface's
// DLLs: under wine that doubles the time a run takes to reach main. The guard here comes
// from RtlGenRandom, the system's own generator in ADVAPI32, which the program loads anyway.
// Defined in the program, these take the place of libssp's, which the linker then leaves out.

#include "stack_guard_windows.h"

#include <windows.h>

// After windows.h, which it needs.
#include <ntsecapi.h>

#include <cstdint>

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
// The value that protected functions keep beside their locals and check on return (a pointer
// for libssp; only its bits matter).
std::uintptr_t __stack_chk_guard = 0;

// Called by a protected function whose guard was overwritten: the stack can no longer be
// trusted, so the process ends at once, as Windows ends a program whose /GS check fails.
[[noreturn]] void __stack_chk_fail() {
  static const char message[] = "tabmix: stack smashing detected\n";
  DWORD written = 0;
  (void)WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1, &written, nullptr);
  (void)TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}
}
// NOLINTEND(bugprone-reserved-identifier)

// Called before the guard has its value, so not protected: its frame would be checked
// against a guard other than the one it was entered with.
__attribute__((no_stack_protector)) std::uintptr_t stack_guard_value(RandomBytes random) {
  std::uintptr_t guard = 0;
  if (random(&guard, sizeof guard) == FALSE) {
    // What the system's C runtime seeds its own guard from when nothing better is there.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter{};
    (void)QueryPerformanceCounter(&counter);
    guard = (static_cast<std::uintptr_t>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime ^
            GetCurrentProcessId() ^ (static_cast<std::uintptr_t>(GetCurrentThreadId()) << 16) ^
            static_cast<std::uintptr_t>(counter.QuadPart) ^ GetTickCount64();
  }
  return guard & ~std::uintptr_t{0xff};
}

namespace {

// Before main and the constructors of other units, as libssp's seeding does. Not protected
// itself: it changes the guard that its own frame would be checked against.
__attribute__((constructor(101), no_stack_protector)) void seed_stack_guard() {
  __stack_chk_guard = stack_guard_value(RtlGenRandom);
}

}  // namespace
