#include "text.h"

#include <cstdlib>

namespace {

// The first block a text takes: room for most of what the program composes (a message, a
// file of the pair, the table), so that each takes one realloc.
constexpr std::size_t first_capacity = 1024;

}  // namespace

Text::~Text() { std::free(data_); }

bool Text::grow(std::size_t size) {
  // Room for the text, size more bytes and the zero after them, in a block no larger than
  // a pointer difference can span.
  constexpr std::size_t most = PTRDIFF_MAX;
  const std::size_t used = this->size();
  const std::size_t capacity_now = data_ != nullptr ? room() + used + 1 : 0;
  char* data = nullptr;
  std::size_t capacity = capacity_now < first_capacity ? first_capacity : capacity_now;
  if (!failed_ && size <= most - 1 - used) {
    const std::size_t needed = used + size + 1;
    while (capacity < needed) capacity = capacity > most / 2 ? most : 2 * capacity;
    data = static_cast<char*>(std::realloc(data_, capacity));
  }
  if (data == nullptr) {
    // Nothing more fits, but empty pieces.
    failed_ = true;
    limit_ = end_;
    return false;
  }
  data_ = data;
  end_ = data + used;
  limit_ = data + capacity - 1;
  return true;
}

Text& Text::operator<<(Shown shown) {
  // The C0 controls that C names, from \a (7) to \r (13).
  static constexpr std::string_view named = "abtnvfr";
  for_each_valid_utf8_piece(shown.text, [&](std::string_view piece) {
    const auto byte = [&](std::size_t at) {
      return at < piece.size() ? static_cast<unsigned char>(piece[at]) : 0U;
    };
    std::size_t run = 0;  // the start of the current run of characters shown as they are
    for (std::size_t i = 0; i < piece.size();) {
      const unsigned lead = byte(i);
      // The code point to escape and its length in UTF-8, or none (0).
      unsigned code = 0;
      std::size_t length = 0;
      if (lead < 0x20 || lead == 0x7f) {
        code = lead;
        length = 1;
      } else if (lead == 0xc2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9f) {
        code = byte(i + 1);
        length = 2;
      } else if (lead == 0xe2 &&
                 ((byte(i + 1) == 0x80 && byte(i + 2) >= 0xa8 && byte(i + 2) <= 0xae) ||
                  (byte(i + 1) == 0x81 && byte(i + 2) >= 0xa6 && byte(i + 2) <= 0xa9))) {
        code = 0x2000 + (byte(i + 1) & 0x3f) * 0x40 + (byte(i + 2) & 0x3f);
        length = 3;
      }
      if (length == 0) {
        ++i;
        continue;
      }
      *this << slice(piece, run, i - run);
      if (code >= 7 && code <= 13) {
        *this << '\\' << named[code - 7];
      } else if (code < 0x80) {
        *this << "\\x" << Hex{code, 2};
      } else {
        *this << "\\u" << Hex{code, 4};
      }
      i += length;
      run = i;
    }
    *this << slice(piece, run);
  });
  return *this;
}
