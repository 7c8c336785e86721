#include "windows_names.h"

#include <cerrno>
#include <cwchar>

#include "text.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Tells whether text begins with prefix, in any case (both are ASCII here).
bool begins_with(const wchar_t* text, const wchar_t* prefix) {
  for (; *prefix != L'\0'; ++text, ++prefix) {
    const wchar_t c =
        *text >= L'a' && *text <= L'z' ? static_cast<wchar_t>(*text - L'a' + L'A') : *text;
    if (c != *prefix) return false;
  }
  return true;
}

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
  std::string_view base = slice(component, 0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (equals_ignoring_case(base, device)) return true;
  if (base.size() < 4) return false;
  const std::string_view port = slice(base, 0, 3);
  return (equals_ignoring_case(port, "COM") || equals_ignoring_case(port, "LPT")) &&
         is_port_number(slice(base, 3));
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
    if (is_refused_component(slice(path, start, i - start))) return true;
    start = i + 1;
  }
  return false;
}

EntryName compare_entry_name(std::wstring_view given, std::wstring_view reported,
                             bool (*equal_ignoring_case)(std::wstring_view, std::wstring_view)) {
  // Wide views are compared with compare() in this unit: built for the MSVC target with
  // libstdc++'s headers, its two forms of == for them mangle alike.
  if (given.compare(reported) == 0) return EntryName::same;
  // Case changes no name's length in UTF-16 on Windows: it maps unit to unit.
  if (given.size() == reported.size() && equal_ignoring_case(given, reported))
    return EntryName::other_case;
  return EntryName::other_name;
}

int make_full_windows_path(const wchar_t* cwd, wchar_t* name, int (*look_up)(wchar_t* path),
                           wchar_t* out, std::size_t* dir_size) {
  std::size_t size = 0;
  const auto append = [&](const wchar_t* text, std::size_t count) {
    std::wmemcpy(out + size, text, count);
    size += count;
  };
  // The root, which ".." does not leave: a drive (or a volume), or a server's share.
  std::size_t root_components = 1;
  if (begins_with(cwd, L"\\\\?\\")) {
    append(cwd, 4);
    cwd += 4;
    if (begins_with(cwd, L"UNC\\")) {
      append(cwd, 4);
      cwd += 4;
      root_components = 2;
    }
  } else if (begins_with(cwd, L"\\\\")) {
    append(L"\\\\?\\UNC\\", full_windows_path_extra);
    cwd += 2;
    root_components = 2;
  } else {
    append(L"\\\\?\\", 4);
  }
  const wchar_t* root_end = cwd;
  for (std::size_t i = 0; i < root_components; ++i) {
    if (i > 0 && is_separator(*root_end)) ++root_end;
    while (*root_end != L'\0' && !is_separator(*root_end)) ++root_end;
  }
  const std::size_t root = size + static_cast<std::size_t>(root_end - cwd);
  append(cwd, std::wcslen(cwd));
  while (size > root && is_separator(out[size - 1])) --size;

  // The last component appended, yet to be seen to be a directory: where it is in name.
  wchar_t* unchecked = nullptr;
  for (wchar_t* start = name;;) {
    wchar_t* end = start;
    while (*end != L'\0' && !is_separator(*end)) ++end;
    const std::wstring_view component(start, static_cast<std::size_t>(end - start));
    if (unchecked != nullptr) {
      out[size] = L'\0';
      if (const int error = look_up(out); error != 0) return error;
      const std::size_t length = static_cast<std::size_t>(start - 1 - unchecked);
      std::wmemcpy(unchecked, out + size - length, length);
      unchecked = nullptr;
    }
    if (component.compare(L"..") == 0) {
      while (size > root && !is_separator(out[size - 1])) --size;
      if (size > root) --size;
    } else if (!component.empty() && component.compare(L".") != 0) {
      append(L"\\", 1);
      append(component.data(), component.size());
      unchecked = start;
    }
    if (*end == L'\0') break;
    start = end + 1;
  }
  out[size] = L'\0';
  *dir_size = size;
  while (!is_separator(out[*dir_size - 1])) --*dir_size;
  return 0;
}

int refuse_directory_component(const wchar_t* name) {
  const wchar_t* base = name;
  for (const wchar_t* p = name; *p != L'\0'; ++p)
    if (is_separator(*p)) base = p + 1;
  if (std::wcscmp(base, L"") == 0 || std::wcscmp(base, L".") == 0 || std::wcscmp(base, L"..") == 0)
    return EISDIR;
  return 0;
}
