#include "windows_names.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_upper(text[i]) != upper[i]) return false;
  return true;
}

// The digits that make COM and LPT devices: 0 to 9, and the superscripts 1, 2 and 3, which
// Windows takes for digits there.
bool is_port_number(std::string_view digit) {
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  // In UTF-8: U+00B9, U+00B2, U+00B3.
  return digit == "\xc2\xb9" || digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

// Tells whether the component names a device: the part before its first dot, without the
// spaces Windows trims from it, is a device name.
bool is_device(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (equals_ignoring_case(base, device)) return true;
  if (base.size() < 4) return false;
  const std::string_view port = base.substr(0, 3);
  return (equals_ignoring_case(port, "COM") || equals_ignoring_case(port, "LPT")) &&
         is_port_number(base.substr(3));
}

bool is_forbidden(char c) {
  return (c >= '\x01' && c <= '\x1f') || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' ||
         c == '?' || c == '*';
}

bool is_refused_component(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  if (component.back() == '.' || component.back() == ' ') return true;
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, so none is taken for one
  // of these.
  for (const char c : component)
    if (is_forbidden(c)) return true;
  return is_device(component);
}

}  // namespace

bool is_refused_windows_path(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (is_refused_component(path.substr(start, i - start))) return true;
    start = i + 1;
  }
  return false;
}
