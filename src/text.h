// Composing text: a growable Text for what the program writes or says, the pieces it is
// made of (decimal and hexadecimal numbers, text shown as one line), and slices of a text.

#ifndef TABMIX_TEXT_H_
#define TABMIX_TEXT_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

/// The bytes of text from at, size of them or as many as there are: a piece that is empty
/// where at lies past the end. Unlike substr it never throws, which would bring in the C++
/// runtime library.
constexpr std::string_view slice(std::string_view text, std::size_t at,
                                 std::size_t size = std::string_view::npos) {
  if (at > text.size()) at = text.size();
  if (size > text.size() - at) size = text.size() - at;
  return {text.data() + at, size};
}

/// Copies text to out and returns the position after it.
inline char* put_text(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// Writes value in decimal (at most 10 characters) to out and returns the position after it.
inline char* put_decimal(char* out, unsigned value) {
  // Two digits at a time, from the last: the trace alone writes 210 numbers a run, and
  // this takes half the instructions of std::to_chars.
  static constexpr char pairs[] =
      "00010203040506070809"
      "10111213141516171819"
      "20212223242526272829"
      "30313233343536373839"
      "40414243444546474849"
      "50515253545556575859"
      "60616263646566676869"
      "70717273747576777879"
      "80818283848586878889"
      "90919293949596979899";
  static constexpr unsigned tens[] = {10,      100,      1000,      10000,     100000,
                                      1000000, 10000000, 100000000, 1000000000};
  std::size_t digits = 1;
  while (digits < 10 && value >= tens[digits - 1]) ++digits;
  char* p = out + digits;
  for (; value >= 100; value /= 100) {
    const std::size_t pair = value % 100 * std::size_t{2};
    *--p = pairs[pair + 1];
    *--p = pairs[pair];
  }
  if (value >= 10) {
    const std::size_t pair = value * std::size_t{2};
    *--p = pairs[pair + 1];
    *--p = pairs[pair];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return out + digits;
}

/// Writes the low 4 * digits bits of value as that many lower-case hexadecimal digits,
/// zero-padded, to out (of char or wchar_t) and returns the position after them. The
/// program's one writer of hexadecimal.
template <typename Char>
Char* put_hex(Char* out, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    *out++ = static_cast<Char>("0123456789abcdef"[(value >> shift) & 0xf]);
  return out;
}

/// A number in decimal, spelled in a buffer of its own: a part of a message, or of a Text.
class Decimal {
 public:
  explicit Decimal(std::int64_t value)
      : size_(static_cast<std::size_t>(std::to_chars(digits_, digits_ + 20, value).ptr - digits_)) {
  }
  std::string_view view() const { return {digits_, size_}; }

 private:
  char digits_[20];
  std::size_t size_;
};

/// A number as so many lower-case hexadecimal digits, zero-padded, as put_hex writes it.
struct Hex {
  std::uint32_t value;
  int digits;
};

/// A text of the user's, to be shown as one line that moves no cursor: as valid UTF-8, as
/// for_each_valid_utf8_piece makes it, with an escape in place of each character that a
/// terminal or a log would act on instead of showing. They are the C0 controls and DEL,
/// shown as C writes them (\a \b \t \n \v \f \r, else \x1b), and the C1 controls, the line
/// and paragraph separators and the bidirectional embeddings, overrides and isolates
/// (U+202A to U+202E, U+2066 to U+2069), shown as \u0085, \u202e.
struct Shown {
  std::string_view text;
};

/// A text composed piece by piece, in memory from realloc that grows as it needs. Where
/// memory runs out, the text has failed: it keeps what it held, takes nothing more, and
/// says so, and whoever composed it tells the user instead of using it.
class Text {
 public:
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text();

  Text& operator<<(std::string_view piece) {
    // Inline where the block has room, as it has for all but a few pieces.
    if (piece.size() <= room() || grow(piece.size())) end_ = put_text(end_, piece);
    return *this;
  }
  Text& operator<<(char c) { return *this << std::string_view(&c, 1); }
  Text& operator<<(const Decimal& number) { return *this << number.view(); }
  Text& operator<<(Hex number) {
    const auto size = static_cast<std::size_t>(number.digits);
    if (size <= room() || grow(size)) end_ = put_hex(end_, number.value, number.digits);
    return *this;
  }
  Text& operator<<(Shown shown);

  /// Appends size bytes (at least one), unset, and returns them to be filled; nullptr, with
  /// the text failed, when there is no memory for them.
  char* extend(std::size_t size) {
    if (size > room() && !grow(size)) return nullptr;
    char* bytes = end_;
    end_ += size;
    return bytes;
  }
  /// Keeps the first size bytes, which it holds, and drops the rest.
  void cut(std::size_t size) {
    if (size < this->size()) end_ = data_ + size;
    if (failed_) limit_ = end_;
  }

  /// Whether memory ran out for a piece.
  bool failed() const { return failed_; }
  std::string_view view() const { return {data_ != nullptr ? data_ : "", size()}; }
  /// The text, followed by a zero.
  const char* c_str() const {
    if (data_ == nullptr) return "";
    *end_ = '\0';  // in the byte the block keeps for it
    return data_;
  }
  /// The text, followed by a zero, to be changed in place; nullptr before its first block.
  char* data() { return data_ != nullptr ? const_cast<char*>(c_str()) : nullptr; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }

 private:
  std::size_t room() const { return static_cast<std::size_t>(limit_ - end_); }
  // Makes room for size more bytes, in a larger block; false, with the text failed, where
  // there is no memory for it.
  bool grow(std::size_t size);

  // The text from data_ to end_, in a block that holds up to limit_ and one byte more for
  // the zero after it; none of them set before the first block, and limit_ at end_ once
  // the text has failed.
  char* data_ = nullptr;
  char* end_ = nullptr;
  char* limit_ = nullptr;
  bool failed_ = false;
};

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
    if (i > run) put(slice(text, run, i - run));
    put(replacement_character);
    i += matched;
    run = i;
  }
  if (run < text.size()) put(slice(text, run));
}

#endif  // TABMIX_TEXT_H_
