// The stack protector's guard of MinGW builds, which the program seeds itself.

#ifndef TABMIX_STACK_GUARD_WINDOWS_H_
#define TABMIX_STACK_GUARD_WINDOWS_H_

#include <windows.h>

#include <cstdint>

/// A generator of random bytes as RtlGenRandom is one: fills size bytes at buffer and tells
/// whether it could.
using RandomBytes = BOOLEAN(WINAPI*)(PVOID buffer, ULONG size);

/// The value for the guard: from random, or where it fails from the clock, the process and
/// the thread, as the system's C runtime seeds its own guard then; its first byte in memory
/// zero either way, so that a string read or copied up to it ends there.
std::uintptr_t stack_guard_value(RandomBytes random);

#endif  // TABMIX_STACK_GUARD_WINDOWS_H_
