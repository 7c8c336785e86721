// Appending text and numbers to a character buffer, for outputs that are composed in memory
// and then written in one piece.

#ifndef TABMIX_TEXT_H_
#define TABMIX_TEXT_H_

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

/// Something that takes pieces of text one after another: any put(std::string_view), called
/// through a function pointer, so that what makes the pieces is compiled once, whatever
/// takes them. It refers to put, which must outlive it.
class PieceSink {
 public:
  template <typename Put>
  explicit PieceSink(Put& put)
      : context_(&put),
        call_([](void* context, std::string_view piece) { (*static_cast<Put*>(context))(piece); }) {
  }
  void operator()(std::string_view piece) const { call_(context_, piece); }

 private:
  void* context_;
  void (*call_)(void*, std::string_view);
};

/// Gives put pieces that together show text as one line that moves no cursor: as valid
/// UTF-8, as for_each_valid_utf8_piece makes it, with an escape in place of each character
/// that a terminal or a log would act on instead of showing. They are the C0 controls and
/// DEL, shown as C writes them (\a \b \t \n \v \f \r, else \x1b), and the C1 controls, the
/// line and paragraph separators and the bidirectional embeddings, overrides and isolates
/// (U+202A to U+202E, U+2066 to U+2069), shown as \u0085, \u202e. A piece lasts only as
/// long as the call that gets it.
inline void put_shown_pieces(std::string_view text, PieceSink put) {
  // The C0 controls that C names, from \a (7) to \r (13).
  static constexpr char named[] = "abtnvfr";
  static constexpr char digits[] = "0123456789abcdef";
  for_each_valid_utf8_piece(text, [&](std::string_view piece) {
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
      // Pieces made without substr, which would bring in the C++ runtime for its exception.
      if (i > run) put(std::string_view(piece.data() + run, i - run));
      char escape[6] = {'\\'};
      std::size_t size = 2;
      if (code >= 7 && code <= 13) {
        escape[1] = named[code - 7];
      } else if (code < 0x80) {
        escape[1] = 'x';
        escape[2] = digits[code >> 4];
        escape[3] = digits[code & 0xf];
        size = 4;
      } else {
        escape[1] = 'u';
        for (int shift = 12, at = 2; shift >= 0; shift -= 4)
          escape[at++] = digits[(code >> shift) & 0xf];
        size = 6;
      }
      put(std::string_view(escape, size));
      i += length;
      run = i;
    }
    if (run < piece.size()) put(std::string_view(piece.data() + run, piece.size() - run));
  });
}

/// Calls put(std::string_view) with the pieces that put_shown_pieces makes of text.
template <typename Put>
void for_each_shown_piece(std::string_view text, Put put) {
  put_shown_pieces(text, PieceSink(put));
}

/// Gives put the pieces of a message of the program, one line and then trailer: "tabmix: ",
/// each of the parts as put_shown_pieces shows it, a newline, and trailer as it is (empty,
/// or lines of the program's own).
inline void put_message_pieces(std::initializer_list<std::string_view> parts,
                               std::string_view trailer, PieceSink put) {
  put("tabmix: ");
  for (const std::string_view part : parts) put_shown_pieces(part, put);
  put("\n");
  if (!trailer.empty()) put(trailer);
}

/// Gives write the message of put_message_pieces in one piece: composed on the stack, or,
/// when it is longer, in memory of its own. Only where that memory is lacking does the
/// message go out in pieces, one call each.
inline void write_message(std::initializer_list<std::string_view> parts, std::string_view trailer,
                          PieceSink write) {
  std::size_t size = 0;
  auto count = [&](std::string_view piece) { size += piece.size(); };
  put_message_pieces(parts, trailer, PieceSink(count));
  char on_stack[1024];
  char* message = size <= sizeof on_stack ? on_stack : static_cast<char*>(std::malloc(size));
  if (message == nullptr) {
    put_message_pieces(parts, trailer, write);
    return;
  }
  char* end = message;
  auto copy = [&](std::string_view piece) { end = put_text(end, piece); };
  put_message_pieces(parts, trailer, PieceSink(copy));
  write(std::string_view(message, size));
  if (message != on_stack) std::free(message);
}

#endif  // TABMIX_TEXT_H_
