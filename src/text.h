// Appending text and numbers to a character buffer, for outputs that are composed in memory
// and then written in one piece.

#ifndef TABMIX_TEXT_H_
#define TABMIX_TEXT_H_

#include <charconv>
#include <cstring>
#include <string_view>

/// Copies text to out and returns the position after it.
inline char* put_text(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// Writes value in decimal (at most 10 characters) to out and returns the position after it.
inline char* put_decimal(char* out, unsigned value) {
  return std::to_chars(out, out + 10, value).ptr;
}

/// Writes value as four lower-case hexadecimal digits, zero-padded, and returns the position
/// after them.
inline char* put_hex4(char* out, unsigned value) {
  static constexpr char digits[] = "0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = digits[(value >> shift) & 0xf];
  return out;
}

#endif  // TABMIX_TEXT_H_
