#include "windows_entry.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "error_text.h"
#include "output.h"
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

int resolve_windows_path(const char* path, std::size_t room, int (*check_name)(const wchar_t* name),
                         ResolvedWindowsPath* out) {
  // Names that Windows would take for others, or for devices, are refused before anything
  // is looked up.
  if (is_refused_windows_path(path)) return EINVAL;
  // The name is UTF-8; every separator is found in its wide form, where no unit of a
  // multi-byte character can pass for one.
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (wide_size == 0) return errno_of(GetLastError());
  const DWORD cwd_size = GetCurrentDirectoryW(0, nullptr);  // with the terminating zero
  if (cwd_size == 0) return errno_of(GetLastError());

  // One block: the wide name; its full form; the current directory, then the caller's.
  const auto name_size = static_cast<std::size_t>(wide_size);
  const std::size_t full_size = full_windows_path_extra + cwd_size + name_size + room;
  auto* block = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * (name_size + 2 * full_size)));
  if (block == nullptr) return ENOMEM;
  wchar_t* name = block;
  wchar_t* full = name + name_size;
  wchar_t* cwd = full + full_size;
  int error = 0;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name, wide_size) == 0)
    error = errno_of(GetLastError());
  if (error == 0) error = check_name(name);
  if (error == 0) {
    const DWORD got = GetCurrentDirectoryW(cwd_size, cwd);
    if (got == 0) error = errno_of(GetLastError());
    if (got >= cwd_size) error = ERANGE;  // it has grown since
  }
  std::size_t dir_size = 0;
  if (error == 0)
    error = make_full_windows_path(cwd, name, look_up_windows_directory, full, &dir_size);
  if (error != 0) {
    std::free(block);
    return error;
  }
  *out = {name, full, cwd, dir_size};
  return 0;
}

void warn_if_other_case(const ResolvedWindowsPath& resolved, const char* path,
                        std::string_view doing) {
  // The last component of the name, with the directories' case already the file system's,
  // takes the file's own case.
  const std::size_t base = std::wcslen(resolved.full + resolved.dir_size);
  std::wmemcpy(resolved.name + std::wcslen(resolved.name) - base, resolved.full + resolved.dir_size,
               base);
  const int size = WideCharToMultiByte(CP_UTF8, 0, resolved.name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  auto* existing = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
  if (existing == nullptr) return;
  if (WideCharToMultiByte(CP_UTF8, 0, resolved.name, -1, existing, size, nullptr, nullptr) ==
          size &&
      std::strcmp(existing, path) != 0)
    diagnose({"warning: ", doing, " ", existing, ", named ", path});
  std::free(existing);
}
