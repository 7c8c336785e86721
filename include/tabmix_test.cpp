#include "tabmix.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

using Table = std::array<std::uint16_t, TABMIX_LENGTH>;

constexpr std::uint16_t medium[TABMIX_LENGTH] = TABMIX_MEDIUM;
constexpr std::uint16_t small[TABMIX_LENGTH] = TABMIX_SMALL;

// The constexpr form, at compile time: values and reciprocals at both ends of the range, a
// value of 0 (reciprocal 0) and one of 3.
static_assert(tabmix::table(10)[0] == 340 && tabmix::table(10)[1] == 771, "pair 0, level 10");
static_assert(tabmix::table(10)[82] == 1621 && tabmix::table(10)[83] == 161, "pair 41");
static_assert(tabmix::table(0)[0] == 60 && tabmix::table(0)[1] == 4369, "level 0");
static_assert(tabmix::table(-1)[0] == 32 && tabmix::table(-1)[1] == 8192, "level -1");
static_assert(tabmix::table(4679)[0] == 0 && tabmix::table(4679)[1] == 0, "a value of 0");
static_assert(tabmix::table(-197848)[31] == 21845, "a value of 3");
static_assert(tabmix::table(int32_max)[82] == 928 && tabmix::table(int32_min)[3] == 13107,
              "the ends of the range");

// The same initialiser as a static array, as C code has it.
constexpr std::uint16_t level_7[TABMIX_LENGTH] = TABMIX_TABLE(7);
static_assert(level_7[0] == 256 && level_7[1] == 1024 && level_7[83] == 183, "level 7");

// The table of level computed straight from the presets as first defined: the step in
// signed arithmetic, the value in 64 bits then reduced modulo 65536, the reciprocal as
// 256 / value in double precision times 1024, truncated, then reduced modulo 65536.
Table straight(std::int64_t level) {
  Table table{};
  for (std::size_t i = 0; i < TABMIX_LENGTH; i += 2) {
    const std::int64_t step = (std::int64_t{small[i]} - std::int64_t{medium[i]}) / 10;
    const std::int64_t value = ((medium[i] + step * level) % 65536 + 65536) % 65536;
    const std::int64_t reciprocal =
        value == 0 ? 0 : static_cast<std::int64_t>(256.0 / static_cast<double>(value) * 1024);
    table[i] = static_cast<std::uint16_t>(value);
    table[i + 1] = static_cast<std::uint16_t>(reciprocal % 65536);
  }
  return table;
}

TEST(Header, TheRunTimeAndConstantFormsGiveEveryLevelsTable) {
  // Every table comes back every 65536 levels: all of one period, and the ends of the range.
  std::vector<std::int32_t> levels{int32_min, int32_min + 1, -65537,   65536,
                                   65537,     int32_max - 1, int32_max};
  for (std::int32_t level = -32768; level <= 32767; ++level) levels.push_back(level);
  for (const std::int32_t level : levels) {
    const Table expected = straight(level);
    Table derived{};
    tabmix_derive(level, derived.data());
    ASSERT_EQ(derived, expected) << "tabmix_derive, level " << level;
    // The constant-expression form, evaluated at run time.
    ASSERT_EQ(tabmix::table(level), expected) << "tabmix::table, level " << level;
  }
}

TEST(Header, PresetsListEachPairOnceInOrderWithItsGroup) {
  struct Pair {
    int pair, group, medium, small;
  };
#define TABMIX_TEST_PAIR(a, pair, group, medium, medium_recip, small, small_recip) \
  {pair, group, medium, small},
  const Pair pairs[] = {TABMIX_PAIRS(TABMIX_TEST_PAIR, 0)};
#undef TABMIX_TEST_PAIR
  ASSERT_EQ(std::size(pairs), std::size_t{TABMIX_LENGTH / 2});
  for (int k = 0; k < TABMIX_LENGTH / 2; ++k) {
    EXPECT_EQ(pairs[k].pair, k);
    EXPECT_EQ(pairs[k].group, k / 3) << "pair " << k;
    EXPECT_LT(pairs[k].medium, pairs[k].small) << "pair " << k;
  }
}

}  // namespace
