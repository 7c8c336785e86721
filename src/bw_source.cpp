#include "bw_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bw_check.h"
#include "bw_tables.h"
#include "error_text.h"
#include "output.h"
#include "replace_file.h"
#include "text.h"

std::size_t bw_format_source(std::string_view name, char* out) {
  char* p = put_text(out, "u16\tbw_");
  p = put_text(p, name);
  p = put_text(p, "[84] = \n{");
  for (std::size_t i = 0; i < bw_entries; ++i) {
    if (i % 4 == 0) p = put_text(p, "\n\t");
    p = put_text(p, "0x");
    p = put_hex4(p, bw_new[i]);
    p = put_text(p, ", ");
  }
  p = put_text(p, "\n};\n");
  return static_cast<std::size_t>(p - out);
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
  const std::size_t name_size = std::strlen(name);
  const std::size_t path_size = sizeof "bw_" + name_size;  // with the terminating zero
  // One block holds the file name and the file's text; both grow with the name.
  char* block = static_cast<char*>(std::malloc(path_size + bw_source_size(name_size)));
  int error = ENOMEM;
  if (block != nullptr) {
    char* path = block;
    *put_text(put_text(path, "bw_"), name) = '\0';
    char* text = block + path_size;
    error = replace_file(path, text, bw_format_source(name, text));
    std::free(block);
  }
  if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot write bw_", name, ": ", error_text(error, reason)});
    return -1;
  }
  return 0;
}

namespace {

// The value of a hexadecimal digit, or -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t format_for_check(const void* context, std::int32_t, char* out) {
  const auto* name = static_cast<const std::string_view*>(context);
  return out == nullptr ? bw_source_size(name->size()) : bw_format_source(*name, out);
}

}  // namespace

bool bw_source_level(std::string_view text, std::int32_t* level) {
  // The first pair whose step is odd: its value moves through all 65536 values, one level
  // to each, so it tells the level modulo 65536.
  std::size_t pair = 0;
  while (pair < bw_pairs && (bw_small[2 * pair] - bw_medium[2 * pair]) / 10 % 2 == 0) ++pair;
  if (pair == bw_pairs) return false;
  const auto step = static_cast<std::uint32_t>((bw_small[2 * pair] - bw_medium[2 * pair]) / 10);

  // Its entry: the (2 * pair + 1)th "0x" after the opening brace.
  std::size_t at = text.find('{');
  for (std::size_t seen = 0; at != std::string_view::npos; ++seen) {
    at = text.find("0x", at + 1);
    if (seen == 2 * pair) break;
  }
  if (at == std::string_view::npos || text.size() - at < 6) return false;
  std::uint32_t value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // value = medium + step * level modulo 65536, and an odd step has an inverse there, which
  // Newton's iteration finds: each round doubles the bits that are right.
  std::uint32_t inverse = step;
  for (int round = 0; round < 4; ++round) inverse *= 2 - step * inverse;
  const std::uint32_t found = ((value - bw_medium[2 * pair]) * inverse) & 0xffff;
  *level = static_cast<std::int32_t>(found) - (found >= 0x8000 ? 0x10000 : 0);
  return true;
}

int bw_check_source(const char* name, std::int32_t level, std::string_view update) {
  const std::string_view text_name = name;
  const std::size_t path_size = sizeof "bw_" + text_name.size();
  char* path = static_cast<char*>(std::malloc(path_size));
  if (path == nullptr) {
    char reason[error_text_size];
    diagnose({"cannot read bw_", name, ": ", error_text(ENOMEM, reason)});
    return -1;
  }
  *put_text(put_text(path, "bw_"), name) = '\0';
  CheckedFile file;
  file.path = std::string_view(path, path_size - 1);
  file.kind = "table";
  file.format = format_for_check;
  file.context = &text_name;
  file.level_of = bw_source_level;
  file.update = update;
  const int status = bw_check_file(file, level);
  std::free(path);
  return status;
}
