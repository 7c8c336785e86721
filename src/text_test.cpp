#include "text.h"

#include <string>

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
  };
  for (const auto& c : cases) {
    std::string shown;
    for_each_valid_utf8_piece(c.text, [&](std::string_view piece) { shown += piece; });
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

}  // namespace
