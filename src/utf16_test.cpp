#include "utf16.h"

#include <string>

#include "gtest/gtest.h"

namespace {

std::string to_utf8(const std::wstring& text) {
  std::string out(utf8_size_of_utf16(text.c_str()), '\0');
  const char* end = put_utf16_as_utf8(out.data(), text.c_str());
  EXPECT_EQ(end, out.data() + out.size()) << "the size given differs from the bytes written";
  return out;
}

TEST(Utf16, EachCodePointInTheBytesOfItsRange) {
  // A code unit in each element, whatever the size of wchar_t here.
  const struct {
    std::wstring utf16;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"bw_x", "bw_x"},
      {std::wstring(1, wchar_t{0x7f}), "\x7f"},
      {std::wstring(1, wchar_t{0x80}), "\xc2\x80"},
      {std::wstring(1, wchar_t{0x7ff}), "\xdf\xbf"},
      {std::wstring(1, wchar_t{0x800}), "\xe0\xa0\x80"},
      {std::wstring(1, wchar_t{0xd7ff}), "\xed\x9f\xbf"},
      {std::wstring(1, wchar_t{0xe000}), "\xee\x80\x80"},
      {std::wstring(1, wchar_t{0xffff}), "\xef\xbf\xbf"},
      // Pairs: the first and the last code point beyond 0xffff, and an emoji.
      {std::wstring{wchar_t{0xd800}, wchar_t{0xdc00}}, "\xf0\x90\x80\x80"},
      {std::wstring{wchar_t{0xdbff}, wchar_t{0xdfff}}, "\xf4\x8f\xbf\xbf"},
      {std::wstring{L'a', wchar_t{0xd83d}, wchar_t{0xde00}, L'b'},
       "a\xf0\x9f\x98\x80"
       "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.utf8;
}

TEST(Utf16, AnUnpairedSurrogateStaysACodePointOfItsOwn) {
  // Combined, any of these would name another file.
  const struct {
    std::wstring utf16;
    std::string utf8;
  } cases[] = {
      {std::wstring{L'x', wchar_t{0xd800}}, "x\xed\xa0\x80"},  // a high one last
      {std::wstring{wchar_t{0xdc00}, L'y'}, "\xed\xb0\x80y"},  // a low one first
      // A low one before another low one, and a pair in the wrong order.
      {std::wstring{wchar_t{0xdc00}, wchar_t{0xdc01}}, "\xed\xb0\x80\xed\xb0\x81"},
      {std::wstring{wchar_t{0xde00}, wchar_t{0xd83d}}, "\xed\xb8\x80\xed\xa0\xbd"},
      // A high one before the first code unit past the low ones, and before the last low one.
      {std::wstring{wchar_t{0xdbff}, wchar_t{0xe000}}, "\xed\xaf\xbf\xee\x80\x80"},
      {std::wstring{wchar_t{0xd7ff}, wchar_t{0xdfff}}, "\xed\x9f\xbf\xed\xbf\xbf"},
      // Two high ones, the second paired.
      {std::wstring{wchar_t{0xd800}, wchar_t{0xd800}, wchar_t{0xdc00}},
       "\xed\xa0\x80\xf0\x90\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.utf8;
}

}  // namespace
