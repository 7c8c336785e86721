// UTF-16 text, as Windows gives it, turned into UTF-8, as the rest of the program takes it.

#ifndef TABMIX_UTF16_H_
#define TABMIX_UTF16_H_

#include <cstddef>

/// The number of bytes that put_utf16_as_utf8 writes for text: zero-terminated UTF-16, one
/// code unit in each wchar_t (any value above 0xffff is taken as it is), the zero not
/// counted.
std::size_t utf8_size_of_utf16(const wchar_t* text);

/// Writes text (as for utf8_size_of_utf16) to out in UTF-8, without a terminating zero, and
/// returns the position after the last byte. A high surrogate followed by a low one makes
/// one code point; any other surrogate is kept as a code point of its own, written as UTF-8
/// writes any other, so that it cannot be read as another character.
char* put_utf16_as_utf8(char* out, const wchar_t* text);

#endif  // TABMIX_UTF16_H_
