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

/// The replacement character U+FFFD in UTF-8.
constexpr std::string_view replacement_character = "\xef\xbf\xbd";

/// Calls put(std::string_view) with pieces that together spell text as valid UTF-8: each run
/// of well-formed UTF-8 as it is, and replacement_character in place of each ill-formed
/// sequence. A sequence is a code point's lead byte and the continuation bytes it needs,
/// or as many of them as match; a lone byte that begins none is one. The UTF-8 form of a
/// UTF-16 surrogate (ED A0 80 to ED BF BF), which is how an unpaired one from Windows is
/// kept, gives one replacement, as the surrogate would in UTF-16.
template <typename Put>
void for_each_valid_utf8_piece(std::string_view text, Put put) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
  };
  std::size_t run = 0;  // the start of the current run of well-formed UTF-8
  for (std::size_t i = 0; i < text.size();) {
    const unsigned lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The sequence's length and the range of its second byte; a surrogate's second byte,
    // A0 to BF after ED, is taken into the sequence but makes it ill-formed.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xbf;
    bool surrogate = false;
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead == 0xe0) low = 0xa0;
      surrogate = lead == 0xed && byte(i + 1) >= 0xa0 && byte(i + 1) <= 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    }
    std::size_t matched = 1;
    while (matched < length) {
      const unsigned next = byte(i + matched);
      const bool fits = matched == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xbf;
      if (!fits) break;
      ++matched;
    }
    if (matched == length && !surrogate) {
      i += length;
      continue;
    }
    // Pieces made without substr, which would bring in the C++ runtime for its exception.
    if (i > run) put(std::string_view(text.data() + run, i - run));
    put(replacement_character);
    i += matched;
    run = i;
  }
  if (run < text.size()) put(std::string_view(text.data() + run, text.size() - run));
}

#endif  // TABMIX_TEXT_H_
