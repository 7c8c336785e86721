// Texts of the user's that the compiled pair writes as C: the element type of its array and
// the headers its declaration includes. cmake/TabmixAddTable.cmake refuses the same texts
// (_tabmix_c_text_problem); tests/data/c_texts holds the cases both are checked against.

#ifndef TABMIX_C_TEXT_H_
#define TABMIX_C_TEXT_H_

#include <string_view>

/// Why type cannot be the element type that the pair's declaration and definition are
/// written with, or an empty text when it can. Refused: a type of C's white space alone
/// (the empty one too), and one that holds a control character (a newline, a tab, DEL),
/// ';', '{', '}', '#', '\', their digraphs and trigraphs (<% %> %: ??< ??> ??= ??/), a
/// comment's "//", "/*" or "*/", any of which would let the type end the declaration, begin
/// a directive or hide the rest of the line, and ',' or '=', which would declare or define
/// another object. Quotes and parentheses are kept: __attribute__((section(".irom.text")))
/// is a type; a comma is refused inside parentheses too.
std::string_view c_type_problem(std::string_view type);

/// Why header cannot be written into an #include line, or an empty text when it can. It is
/// taken as written when it is <h> or "h", and as <header> otherwise. Refused: a header of
/// C's white space alone, one that holds a control character, one that holds the closing
/// delimiter of its own form ('>' for <h> and a bare h, '"' for "h"), a "h" or <h> without
/// its closing delimiter, a "h" whose name ends with '\' (which escapes the closing quote
/// for some compilers) and one that holds the trigraph ??/ (a '\' where trigraphs are
/// honoured).
std::string_view c_header_problem(std::string_view header);

/// Tells whether header is written with its delimiters, as <h> or "h": the #include line
/// takes it as it is, and puts any other in < and >.
bool c_header_is_delimited(std::string_view header);

#endif  // TABMIX_C_TEXT_H_
