#include "utf16.h"

#include <type_traits>

namespace {

bool is_high_surrogate(unsigned unit) { return unit >= 0xd800 && unit < 0xdc00; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xdc00 && unit < 0xe000; }

// The code unit in c, whatever the signedness of wchar_t here.
unsigned unit_of(wchar_t c) { return static_cast<std::make_unsigned_t<wchar_t>>(c); }

// Calls put with each code point of the zero-terminated UTF-16 text, and with each unpaired
// surrogate as a code point of its own.
template <typename Put>
void for_each_code_point(const wchar_t* text, Put put) {
  for (; *text != L'\0'; ++text) {
    const unsigned unit = unit_of(*text);
    const unsigned next = unit_of(text[1]);
    if (is_high_surrogate(unit) && is_low_surrogate(next)) {
      put(0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
      ++text;
    } else {
      put(unit);
    }
  }
}

// The length in UTF-8 of the code point.
std::size_t utf8_size(unsigned code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Writes the code point in UTF-8 to out and returns the position after it.
char* put_utf8(char* out, unsigned code_point) {
  const std::size_t size = utf8_size(code_point);
  if (size == 1) {
    *out = static_cast<char>(code_point);
    return out + 1;
  }
  static constexpr unsigned lead[] = {0, 0, 0xc0, 0xe0, 0xf0};
  for (std::size_t i = size - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (code_point & 0x3f));
    code_point >>= 6;
  }
  out[0] = static_cast<char>(lead[size] | code_point);
  return out + size;
}

}  // namespace

std::size_t utf8_size_of_utf16(const wchar_t* text) {
  std::size_t size = 0;
  for_each_code_point(text, [&](unsigned code_point) { size += utf8_size(code_point); });
  return size;
}

char* put_utf16_as_utf8(char* out, const wchar_t* text) {
  for_each_code_point(text, [&](unsigned code_point) { out = put_utf8(out, code_point); });
  return out;
}
