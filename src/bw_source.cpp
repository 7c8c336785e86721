#include "bw_source.h"

#include <cerrno>

#include "bw_check.h"
#include "bw_tables.h"
#include "error_text.h"
#include "output.h"
#include "replace_file.h"
#include "text.h"

namespace {

// The file in the pieces that bw_format_source writes and bw_source_level reads: the head
// around the name; the entries, four to a line, each in hexadecimal between what comes
// before its digits and after them; and the end.
constexpr std::string_view head_before_name = "u16\tbw_";
constexpr std::string_view head_after_name = "[84] = \n{";
constexpr std::string_view line_start = "\n\t";
constexpr std::size_t entries_per_line = 4;
constexpr std::string_view before_digits = "0x";
constexpr int entry_digits = 4;
constexpr std::string_view after_entry = ", ";
constexpr std::string_view end = "\n};\n";

// An entry as the file shows it: its digits between what comes before and after them.
struct Entry {
  u16 value;
};
Text& operator<<(Text& text, Entry entry) {
  // Composed whole, to be appended in one piece.
  char piece[before_digits.size() + entry_digits + after_entry.size()];
  put_text(put_hex(put_text(piece, before_digits), entry.value, entry_digits), after_entry);
  return text << std::string_view(piece, sizeof piece);
}

// Tells whether text holds piece at *at, and moves *at past it.
bool take(std::string_view text, std::size_t* at, std::string_view piece) {
  if (slice(text, *at, piece.size()) != piece) return false;
  *at += piece.size();
  return true;
}

// The value of a hexadecimal digit, or -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void bw_format_source(Text& text, std::string_view name) {
  text << head_before_name << name << head_after_name;
  for (std::size_t i = 0; i < bw_entries; ++i) {
    if (i % entries_per_line == 0) text << line_start;
    text << Entry{bw_new[i]};
  }
  text << end;
}

bool bw_is_identifier(std::string_view name) {
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

int bw_write_source(const char* name) {
  Text path, text;
  path << "bw_" << name;
  bw_format_source(text, name);
  const int error = path.failed() || text.failed()
                        ? ENOMEM
                        : replace_file(path.data(), text.view().data(), text.size());
  if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot write bw_", name, ": ", error_text(error, reason)});
    return -1;
  }
  return 0;
}

bool bw_source_level(std::string_view name, std::string_view text, std::int32_t* level) {
  // The first pair whose step is odd: its value moves through all 65536 values, one level
  // to each, so it tells the level modulo 65536.
  std::size_t pair = 0;
  while (pair < bw_pairs && (bw_small[2 * pair] - bw_medium[2 * pair]) / 10 % 2 == 0) ++pair;
  if (pair == bw_pairs) return false;
  const auto step = static_cast<std::uint32_t>((bw_small[2 * pair] - bw_medium[2 * pair]) / 10);

  // Its entry, read through the pieces the file is written in, the entries before it of
  // any value.
  std::size_t at = 0;
  if (!take(text, &at, head_before_name) || !take(text, &at, name) ||
      !take(text, &at, head_after_name))
    return false;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i <= 2 * pair; ++i) {
    if (i % entries_per_line == 0 && !take(text, &at, line_start)) return false;
    if (!take(text, &at, before_digits)) return false;
    value = 0;
    for (const char c : slice(text, at, entry_digits)) {
      const int digit = hex_digit(c);
      if (digit < 0) return false;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    at += entry_digits;
    if (at > text.size() || !take(text, &at, after_entry)) return false;
  }
  // value = medium + step * level modulo 65536, and an odd step has an inverse there, which
  // Newton's iteration finds: each round doubles the bits that are right.
  std::uint32_t inverse = step;
  for (int round = 0; round < 4; ++round) inverse *= 2 - step * inverse;
  const std::uint32_t found = ((value - bw_medium[2 * pair]) * inverse) & 0xffff;
  *level = static_cast<std::int32_t>(found) - (found >= 0x8000 ? 0x10000 : 0);
  return true;
}

namespace {

void format_for_check(const void* context, std::int32_t, Text& text) {
  bw_format_source(text, *static_cast<const std::string_view*>(context));
}

bool level_for_check(const void* context, std::string_view text, std::int32_t* level) {
  return bw_source_level(*static_cast<const std::string_view*>(context), text, level);
}

}  // namespace

int bw_check_source(const char* name, std::int32_t level, std::string_view update) {
  const std::string_view text_name = name;
  Text path;
  path << "bw_" << name;
  if (path.failed()) {
    char reason[error_text_size];
    diagnose({"cannot read bw_", name, ": ", error_text(ENOMEM, reason)});
    return -1;
  }
  CheckedFile file;
  file.path = path.c_str();
  file.kind = "table";
  file.format = format_for_check;
  file.context = &text_name;
  file.level_of = level_for_check;
  file.update = update;
  return bw_check_file(file, level);
}
