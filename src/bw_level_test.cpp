/*
 * Checks how a level text is read, how a table is derived from a level, and how its trace is
 * printed. The derived table lives in the shared array bw_new, so each test that looks at it or at
 * a trace first calls bw_derive_level and relies on nothing left by another test. The expected
 * numbers lean on the ends of the 32-bit range and on results that wrap modulo 65536.
 */
#include "bw_level.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

std::string trace() {
  char buffer[bw_trace_max];
  // The length comes from the return value, as the trace is not read as a zero-terminated string.
  return std::string(buffer, bw_format_trace(buffer));
}

TEST(ParseLevel, TakesWhatAtoiTakesWithinThe32BitRangeAndTellsWhetherItTookItAll) {
  const struct {
    const char* text;
    std::int32_t level;
    bool plain;  // read whole: white space, a sign and digits, nothing after them
  } cases[] = {
      {"10", 10, true},
      {"1", 1, true},
      {"0", 0, true},
      {"-1", -1, true},
      {"abc", 0, false},
      {"", 0, false},
      {"12abc", 12, false},
      {" +7", 7, true},
      {"\t\n\v\f\r 5", 5, true},
      {"7 ", 7, false},
      {"+", 0, false},
      {"-", 0, false},
      {"- 5", 0, false},
      {"0x10", 0, false},
      {"  -0012x", -12, false},
      {"-0012", -12, true},
      {"3.9", 3, false},
      {"2147483647", int32_max, true},
      {"-2147483648", int32_min, true},
      {"+0002147483647", int32_max, true},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a parse that succeeds without storing a level is caught, even where
    // the level should be 0.
    std::int32_t level = 99;
    EXPECT_TRUE(bw_parse_level(c.text, &level)) << '"' << c.text << '"';
    EXPECT_EQ(level, c.level) << '"' << c.text << '"';
    EXPECT_EQ(bw_level_is_plain(c.text), c.plain) << '"' << c.text << '"';
  }
}

TEST(ParseLevel, RefusesNumbersOutsideThe32BitRange) {
  const char* const cases[] = {
      "2147483648",
      "-2147483649",
      " +4294967296abc",
      "9223372036854775807",
      "99999999999999999999999999999",
      "-99999999999999999999999999999",
  };
  for (const char* text : cases) {
    std::int32_t level = 99;
    EXPECT_FALSE(bw_parse_level(text, &level)) << text;
    // A refused text must leave the caller's level as it was.
    EXPECT_EQ(level, 99) << text;
  }
}

// The quotient is cut to 16 bits: 262144 / 3 is 87381, less 65536 gives 21845, while 1, 2 and 4
// divide into multiples of 65536 and give 0 just as the special case 0 does.
TEST(Reciprocal, Is262144OverValueModulo65536AndZeroForZero) {
  const struct {
    u16 value, reciprocal;
  } cases[] = {
      {0, 0},     {1, 0},     {2, 0},     {3, 21845}, {4, 0},
      {5, 52428}, {6, 43690}, {60, 4369}, {340, 771}, {65535, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(bw_reciprocal(c.value), c.reciprocal) << c.value;
}

// Pair 0 moves from 60 toward 343 in steps of 283 / 10 = 28, so level 10 gives 60 + 280 = 340 and
// the reciprocal 771. Level 4679 gives 60 + 131012 = 131072, twice 65536, hence the value 0 and
// the reciprocal 0.
TEST(DeriveLevel, GivesTheValueAndReciprocalOfEachPair) {
  const struct {
    std::int32_t level;
    std::size_t pair;
    u16 value, reciprocal;
  } cases[] = {
      {10, 0, 340, 771},
      {10, 1, 40, 6553},
      {10, 2, 40, 6553},
      {10, 41, 1621, 161},
      {1, 0, 88, 2978},
      {5, 0, 200, 1310},
      {0, 0, 60, 4369},
      {-1, 0, 32, 8192},
      {4679, 0, 0, 0},
      {-197848, 15, 3, 21845},
      // The ends of the range, where step * level needs more than 32 bits.
      {int32_max, 0, 32, 8192},
      {int32_max, 1, 18, 14563},
      {int32_max, 41, 928, 282},
      {int32_min, 0, 60, 4369},
      {int32_min, 1, 20, 13107},
      {int32_min, 41, 991, 264},
  };
  for (const auto& c : cases) {
    bw_derive_level(c.level);
    EXPECT_EQ(bw_new[2 * c.pair], c.value) << "level " << c.level << " pair " << c.pair;
    EXPECT_EQ(bw_new[2 * c.pair + 1], c.reciprocal) << "level " << c.level << " pair " << c.pair;
  }
}

TEST(DeriveLevel, KeepsTheLow16BitsOfThe32BitSumAcrossTheWholeRange) {
  // The same sum in unsigned 32-bit arithmetic, where wrapping is defined.
  const auto wrapped = [](std::size_t i, std::int32_t level) {
    const auto b = static_cast<std::uint32_t>(bw_medium[i]);
    // The division is done on signed numbers and only its result is converted, since a negative
    // difference must be truncated toward zero before it wraps.
    const auto step = static_cast<std::uint32_t>((bw_small[i] - bw_medium[i]) / 10);
    return static_cast<u16>(b + step * static_cast<std::uint32_t>(level));
  };
  std::vector<std::int32_t> levels{int32_min, int32_min + 1, -65536, 65535, 65536, int32_max};
  // The counter has 64 bits because the last addition goes past int32_max, which would overflow a
  // 32-bit one. The stride gives 430 levels across the range.
  for (std::int64_t level = int32_min; level <= int32_max; level += 9999991)
    levels.push_back(static_cast<std::int32_t>(level));
  for (const std::int32_t level : levels) {
    bw_derive_level(level);
    for (std::size_t i = 0; i < bw_entries; i += 2) {
      ASSERT_EQ(bw_new[i], wrapped(i, level)) << "level " << level << " pair " << i / 2;
      ASSERT_EQ(bw_new[i + 1], bw_reciprocal(bw_new[i])) << "level " << level;
    }
  }
}

TEST(DeriveLevel, LevelZeroReproducesTheMediumValuesWithFreshReciprocals) {
  for (u16& entry : bw_new) entry = 0xffff;  // nothing of an earlier table may survive
  bw_derive_level(0);
  for (std::size_t i = 0; i < bw_entries; i += 2) {
    EXPECT_EQ(bw_new[i], bw_medium[i]) << "pair " << i / 2;
    // The quotient is not reduced modulo 65536 here, which holds only while each medium value is
    // above 4; 262144 / 4 would already be 65536.
    EXPECT_EQ(bw_new[i + 1], 262144 / bw_medium[i]) << "pair " << i / 2;
  }
}

TEST(Trace, ShowsEveryPairAgainstBothPresets) {
  bw_derive_level(10);
  EXPECT_EQ(trace(), expected("trace_10"));

  bw_derive_level(0);
  const std::string zero = trace();
  // The preset's own reciprocal of 60 is 4399, but the new one is computed afresh as 262144 / 60 =
  // 4369, so the two differ even at level 0.
  EXPECT_EQ(zero.substr(0, zero.find('\n') + 1), "60 = 343(764), 60(4399) => 4369\n");
}

TEST(Trace, HasOneLinePerPairForAnyLevel) {
  for (const std::int32_t level : {int32_min, -1, 0, 1, 10, 11, 4679, int32_max}) {
    bw_derive_level(level);
    const std::string text = trace();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
      const std::size_t end = text.find('\n', start);
      // This has to end the test: with end at npos, end + 1 would wrap to 0 and the loop would
      // start over without end.
      ASSERT_NE(end, std::string::npos) << "level " << level;
      // A missing arrow gives npos, which is larger than end, so this fails both for a line
      // without one and for one found only in a later line.
      EXPECT_LT(text.find(" => ", start), end) << "level " << level;
      EXPECT_LT(start, end) << "level " << level;
      start = end + 1;
    }
    EXPECT_EQ(lines, bw_pairs) << "level " << level;
  }
}

}  // namespace
