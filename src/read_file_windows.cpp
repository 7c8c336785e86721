#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "read_file.h"
#include "windows_entry.h"
#include "windows_error.h"
#include "windows_names.h"

namespace {

// Tells whether the last component of name, the wide form of the path, is a name rather
// than empty, "." or "..", which stand for directories.
bool ends_in_a_name(const wchar_t* name) {
  const wchar_t* base = name;
  for (const wchar_t* p = name; *p != L'\0'; ++p)
    if (*p == L'/' || *p == L'\\') base = p + 1;
  return std::wcscmp(base, L"") != 0 && std::wcscmp(base, L".") != 0 &&
         std::wcscmp(base, L"..") != 0;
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
  // The same names as replace_file takes: the refused ones, and the others by their full
  // form, so that both see one file.
  if (is_refused_windows_path(path)) return EINVAL;
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (wide_size == 0) return errno_of(GetLastError());
  const DWORD cwd_size = GetCurrentDirectoryW(0, nullptr);  // with the terminating zero
  if (cwd_size == 0) return errno_of(GetLastError());

  // One block: the wide name, the current directory, the full form.
  const auto name_size = static_cast<std::size_t>(wide_size);
  const std::size_t full_size = full_windows_path_extra + cwd_size + name_size;
  auto* block =
      static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * (name_size + cwd_size + full_size)));
  if (block == nullptr) return ENOMEM;
  wchar_t* name = block;
  wchar_t* cwd = name + name_size;
  wchar_t* full = cwd + cwd_size;
  int error = 0;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name, wide_size) == 0)
    error = errno_of(GetLastError());
  if (error == 0 && !ends_in_a_name(name)) error = EISDIR;
  if (error == 0) {
    const DWORD got = GetCurrentDirectoryW(cwd_size, cwd);
    if (got == 0) error = errno_of(GetLastError());
    if (got >= cwd_size) error = ERANGE;  // it has grown since
  }
  std::size_t dir_size = 0;
  if (error == 0)
    error = make_full_windows_path(cwd, name, look_up_windows_directory, full, &dir_size);
  if (error == 0) error = read_start(full, buffer, capacity, size);
  std::free(block);
  return error;
}
