#include "c_text.h"

#include "text.h"

namespace {

bool is_c_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_blank(std::string_view text) {
  for (const char c : text)
    if (!is_c_white_space(c)) return false;
  return true;
}

bool has_control_character(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace

std::string_view c_type_problem(std::string_view type) {
  if (is_blank(type)) return "empty value";
  if (has_control_character(type)) return "a type cannot hold a control character";
  // What would end the declaration, open or close a block, begin a directive, join the next
  // line or make a second declarator or an initializer of the rest: each character and its
  // other spellings, a digraph or a trigraph. '[' and ']' and their digraphs <: and :> are
  // kept; the other trigraphs spell characters a type may hold.
  static constexpr struct {
    std::string_view spelling;
    std::string_view problem;
  } refused[] = {
      {";", "a type cannot hold ';'"},
      {"{", "a type cannot hold '{'"},
      {"}", "a type cannot hold '}'"},
      {"#", "a type cannot hold '#'"},
      {"\\", "a type cannot hold '\\'"},
      {"<%", "a type cannot hold '<%' (a spelling of '{')"},
      {"%>", "a type cannot hold '%>' (a spelling of '}')"},
      {"%:", "a type cannot hold '%:' (a spelling of '#')"},
      {"?\?<", "a type cannot hold '?\?<' (a spelling of '{')"},
      {"?\?>", "a type cannot hold '?\?>' (a spelling of '}')"},
      {"?\?=", "a type cannot hold '?\?=' (a spelling of '#')"},
      {"?\?/", "a type cannot hold '?\?/' (a spelling of '\\')"},
      {",", "a type cannot hold ','"},
      {"=", "a type cannot hold '='"},
  };
  for (const auto& r : refused)
    if (type.find(r.spelling) != std::string_view::npos) return r.problem;
  if (type.find("//") != std::string_view::npos || type.find("/*") != std::string_view::npos ||
      type.find("*/") != std::string_view::npos)
    return "a type cannot hold a comment";
  return {};
}

bool c_header_is_delimited(std::string_view header) {
  return header.size() >= 2 && ((header.front() == '<' && header.back() == '>') ||
                                (header.front() == '"' && header.back() == '"'));
}

std::string_view c_header_problem(std::string_view header) {
  if (is_blank(header)) return "empty value";
  if (has_control_character(header)) return "a header name cannot hold a control character";
  if (header.front() == '"' || header.front() == '<') {
    const char close = header.front() == '"' ? '"' : '>';
    if (header.size() < 2 || header.back() != close)
      return close == '>' ? "a header name in <> must end with '>'"
                          : "a header name in \"\" must end with '\"'";
    const std::string_view name = slice(header, 1, header.size() - 2);
    if (is_blank(name)) return "empty value";
    if (name.find(close) != std::string_view::npos)
      return close == '>' ? "a header name cannot hold '>'" : "a header name cannot hold '\"'";
    // A backslash before the closing quote takes it into the name for some compilers.
    if (close == '"' && name.back() == '\\') return "a header name in \"\" cannot end with '\\'";
  } else if (header.find('>') != std::string_view::npos) {
    return "a header name cannot hold '>'";
  }
  // The trigraph of '\' names another file where trigraphs are honoured, and is that backslash
  // before a closing quote. No trigraph or digraph spells '>', '"' or what ends the line.
  if (header.find("?\?/") != std::string_view::npos)
    return "a header name cannot hold '?\?/' (a spelling of '\\')";
  return {};
}
