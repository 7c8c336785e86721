#include "text.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(ValidUtf8, ReplacesEachIllFormedSequenceOnce) {
  const std::string r(replacement_character);
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"bw_x", "bw_x"},
      {"\xce\xb1\xe8\xa1\xa8\xf0\x9f\x98\x80", "\xce\xb1\xe8\xa1\xa8\xf0\x9f\x98\x80"},  // α表😀
      {"\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf", "\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf"},
      {"x\xed\xa0\x80", "x" + r},           // an unpaired high surrogate
      {"\xed\xb0\x80y", r + "y"},           // an unpaired low one
      {"\xed\xa0\xbd\xed\xb8\x80", r + r},  // a pair, each half on its own
      {"a\xff"
       "b\x80"
       "c",
       "a" + r + "b" + r + "c"},  // bytes that begin nothing
      {"\xc0\xaf", r + r},        // an overlong '/'
      {"\xe0\x80\xaf", r + r + r},
      {"\xf0\x8f\xbf\xbf", r + r + r + r},
      {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xe8\xa1", r},                      // cut short at the end
      {"\xe8\xa1x\xf0\x9f\x98", r + "x" + r},
      {"\xed\xa0", r},
      // Lead bytes of code points above U+10FFFF, which UTF-8 never holds.
      {"\xf5\x80\x80\x80", r + r + r + r},
      {"a\xf6\xbf", "a" + r + r},
      {"\xf7\xbf\xbf\xbfz", r + r + r + r + "z"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for_each_valid_utf8_piece(c.text, [&](std::string_view piece) { shown += piece; });
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

TEST(ShownText, EscapesWhatWouldMoveTheCursorAndKeepsTheRest) {
  const std::string r(replacement_character);
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"bw_x", "bw_x"},
      {"\xce\xb1\xe8\xa1\xa8 \xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xce\xb1\xe8\xa1\xa8 \xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},  // neighbours of
                                                                                  // those below
      {"a\nb", "a\\nb"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"\x01\x06\x0e\x1b\x1f\x7f", "\\x01\\x06\\x0e\\x1b\\x1f\\x7f"},
      {"\x1b]0;owned\a\x1b[2K\rx", "\\x1b]0;owned\\a\\x1b[2K\\rx"},
      {"\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f\xc2\xa0",
       "\\u0080\\u0085\\u009b\\u009f\xc2\xa0"},  // C1, then NBSP
      {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
       "\\u202a\\u202b\\u202c\\u202d\\u202e"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"txt\xe2\x80\xaegpj.exe", "txt\\u202egpj.exe"},
      // Ill-formed bytes are replaced first: a lone 9B is no C1 control, and an escape
      // cut short is not one.
      {"\x9b"
       "2J",
       r + "2J"},
      {"\xe2\x80\n", r + "\\n"},
      {"\xc2\n", r + "\\n"},
  };
  for (const auto& c : cases) {
    Text shown;
    shown << Shown{c.text};
    EXPECT_EQ(shown.view(), c.shown) << testing::PrintToString(c.text);
  }
}

TEST(Text, GrowsAsItNeedsAndStopsWhereMemoryRunsOut) {
  // Across several blocks, piece by piece, numbers included.
  Text text;
  std::string wanted;
  for (unsigned i = 0; i < 1000; ++i) {
    text << "0x" << Hex{i * 77, 4} << ' ' << Decimal(-static_cast<int>(i)) << ", ";
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04x", i * 77 & 0xffff);
    wanted += "0x" + std::string(hex) + " " + std::to_string(-static_cast<int>(i)) + ", ";
  }
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(text.view(), wanted);
  EXPECT_EQ(std::string(text.c_str()), wanted);
  text.cut(4);
  text << "!";
  EXPECT_EQ(std::string(text.c_str()), "0x00!");

  // A piece larger than any block can be: the text keeps what it held, and takes nothing
  // more, even after a cut.
  constexpr auto too_large = static_cast<std::size_t>(PTRDIFF_MAX);
  EXPECT_EQ(text.extend(too_large), nullptr);
  EXPECT_TRUE(text.failed());
  EXPECT_EQ(text.extend(1), nullptr);
  text.cut(2);
  text << Decimal(5) << "more" << Hex{1, 4};
  EXPECT_EQ(std::string(text.c_str()), "0x");

  Text empty;
  EXPECT_EQ(std::string(empty.c_str()), "");
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty.extend(too_large), nullptr);
  EXPECT_TRUE(empty.failed());
  EXPECT_EQ(empty.view(), "");
}

TEST(Slice, TakesWhatThereIsAndNeverThrows) {
  const struct {
    std::size_t at, size;
    const char* slice;
  } cases[] = {
      {0, 3, "abc"}, {1, 2, "bc"}, {2, std::string_view::npos, "cdef"}, {4, 9, "ef"},
      {6, 1, ""},    {7, 1, ""},   {std::string_view::npos, 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(slice("abcdef", c.at, c.size), c.slice) << c.at;
}

TEST(Decimal, WritesEveryNumberOfDigits) {
  // Each length from one digit to ten, at both of its ends, and digit pairs of every kind.
  const unsigned values[] = {
      0U,        9U,        10U,        99U,        100U,        999U,        1000U,
      4369U,     65535U,    99999U,     100000U,    999999U,     1000000U,    9999999U,
      10000000U, 99999999U, 100000000U, 999999999U, 1000000000U, 1234567890U, 4294967295U};
  for (const unsigned value : values) {
    char digits[12] = {};
    char* end = put_decimal(digits, value);
    EXPECT_EQ(std::string(digits, end), std::to_string(value));
  }
}

}  // namespace
