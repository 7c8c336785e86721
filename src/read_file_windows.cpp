#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "read_file.h"
#include "windows_entry.h"
#include "windows_error.h"

namespace {

// Checks the last component of name, the wide form of the path: it must be a name rather
// than empty, "." or "..", which stand for directories. Returns 0 or EISDIR.
int check_base(const wchar_t* name) {
  const wchar_t* base = name;
  for (const wchar_t* p = name; *p != L'\0'; ++p)
    if (*p == L'/' || *p == L'\\') base = p + 1;
  if (std::wcscmp(base, L"") == 0 || std::wcscmp(base, L".") == 0 || std::wcscmp(base, L"..") == 0)
    return EISDIR;
  return 0;
}

// Reads the file at full, the full form of its path, as read_file_start does.
int read_start(wchar_t* full, char* buffer, std::size_t capacity, std::size_t* size) {
  unsigned long attributes = 0;
  if (const int error = look_up_windows_entry(full, &attributes); error != 0) return error;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  const HANDLE file =
      CreateFileW(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  int error = 0;
  std::size_t got = 0;
  while (got < capacity) {
    const std::size_t left = capacity - got;
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (ReadFile(file, buffer + got, chunk, &n, nullptr) == 0) {
      error = errno_of(GetLastError());
      break;
    }
    if (n == 0) break;
    got += n;
  }
  (void)CloseHandle(file);
  *size = got;
  return error;
}

}  // namespace

int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size) {
  *size = 0;
  // The same names as replace_file takes, by the same full form, so that both see one file.
  ResolvedWindowsPath resolved;
  int error = resolve_windows_path(path, 0, check_base, &resolved);
  if (error != 0) return error;
  error = read_start(resolved.full, buffer, capacity, size);
  std::free(resolved.name);
  return error;
}
