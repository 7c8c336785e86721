// The stack protector's guard in a MinGW build, as the program's own start-up seeds it, and
// the end of a program whose guard was overwritten.

#include "stack_guard_windows.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "test_util.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" std::uintptr_t __stack_chk_guard;

namespace {

TEST(StackGuard, IsSeededBeforeMainWithItsFirstByteZero) {
  const std::uintptr_t guard = __stack_chk_guard;
  // Left at zero, every guard check would pass whatever overwrote it.
  EXPECT_NE(guard, 0U);
  EXPECT_EQ(guard & 0xff, 0U);
}

// Generators that give the same bytes every time, and tell that they could, or could not.
BOOLEAN WINAPI working(PVOID buffer, ULONG size) {
  std::memset(buffer, 0xa5, size);
  return TRUE;
}
BOOLEAN WINAPI failing(PVOID buffer, ULONG size) {
  std::memset(buffer, 0xa5, size);
  return FALSE;
}

TEST(StackGuard, ComesFromTheGeneratorWhereItWorksAndFromTheClockWhereItFails) {
  std::uintptr_t generated = 0;
  std::memset(&generated, 0xa5, sizeof generated);
  generated &= ~std::uintptr_t{0xff};
  EXPECT_EQ(stack_guard_value(working), generated);
  // Bytes that a failing generator left are not taken.
  const std::uintptr_t fallback = stack_guard_value(failing);
  EXPECT_NE(fallback, generated);
  EXPECT_NE(fallback, 0U);
  EXPECT_EQ(fallback & 0xff, 0U);
}

TEST(StackGuard, AnOverwrittenGuardEndsTheProgramAsAFailedSecurityCheckOfWindows) {
  // STATUS_STACK_BUFFER_OVERRUN, as Windows ends a program whose /GS check fails, with the
  // program's own message.
  const Outcome run = ::run({TABMIX_SMASH_STACK, std::string(64, 'x')}, {});
  EXPECT_EQ(static_cast<DWORD>(run.status), 0xC0000409U);
  EXPECT_EQ(run.err, "tabmix: stack smashing detected\n");
}

}  // namespace
