#include "windows_entry.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>
#include <string_view>

#include "error_text.h"
#include "windows_error.h"
#include "windows_names.h"

namespace {

// Compares as the file system does: by the upper case of each UTF-16 unit.
bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

int look_up_windows_entry(wchar_t* path, unsigned long* attributes) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  (void)FindClose(search);
  wchar_t* component = path + std::wcslen(path);
  while (component > path && component[-1] != L'\\') --component;
  const std::wstring_view reported = found.cFileName;
  switch (compare_entry_name(component, reported, equal_ignoring_case)) {
    case EntryName::same:
      break;
    case EntryName::other_case:
      std::wmemcpy(component, reported.data(), reported.size());
      break;
    case EntryName::other_name:
      return error_other_name;
  }
  *attributes = found.dwFileAttributes;
  return 0;
}

int look_up_windows_directory(wchar_t* path) {
  unsigned long attributes = 0;
  if (const int error = look_up_windows_entry(path, &attributes); error != 0) return error;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}
