#include "bw_level.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "tabmix.h"
#include "text.h"

bool bw_parse_level(const char* text, std::int32_t* level) {
  // strtol takes the same white space, sign and digits as atoi and reports a number too large
  // for a long. A long has 32 bits on some systems (32-bit x86 and ARM) and 64 on others, so
  // both are checked: the error where it has 32 bits (2147483648 comes back as LONG_MAX, in
  // range but wrong), the 32-bit range where it has more.
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return false;
  *level = static_cast<std::int32_t>(value);
  return true;
}

bool bw_level_is_plain(const char* text) {
  // The white space of the C locale, which strtol skips (the program never sets another):
  // space, and tab through carriage return.
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  if (*text == '+' || *text == '-') ++text;
  const char* digits = text;
  while (*text >= '0' && *text <= '9') ++text;
  return text != digits && *text == '\0';
}

// The arithmetic is the public header's, which firmware uses to derive the same tables.
u16 bw_reciprocal(u16 v) { return static_cast<u16>(TABMIX_RECIPROCAL_(v)); }

void bw_derive_level(std::int32_t level) { tabmix_derive(level, bw_new); }

std::size_t bw_format_trace(char* out) {
  char* p = out;
  for (std::size_t i = 0; i < bw_entries; i += 2) {
    p = put_decimal(p, bw_new[i]);
    p = put_text(p, " = ");
    p = put_decimal(p, bw_small[i]);
    p = put_text(p, "(");
    p = put_decimal(p, bw_small[i + 1]);
    p = put_text(p, "), ");
    p = put_decimal(p, bw_medium[i]);
    p = put_text(p, "(");
    p = put_decimal(p, bw_medium[i + 1]);
    p = put_text(p, ") => ");
    p = put_decimal(p, bw_new[i + 1]);
    p = put_text(p, "\n");
  }
  return static_cast<std::size_t>(p - out);
}
