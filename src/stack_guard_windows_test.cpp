// The stack protector's guard in a MinGW build, as the program's own start-up seeds it.

#include <cstdint>

#include "gtest/gtest.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" std::uintptr_t __stack_chk_guard;

namespace {

TEST(StackGuard, IsSeededBeforeMainWithItsFirstByteZero) {
  const std::uintptr_t guard = __stack_chk_guard;
  // Left at zero, every guard check would pass whatever overwrote it.
  EXPECT_NE(guard, 0U);
  EXPECT_EQ(guard & 0xff, 0U);
}

}  // namespace
