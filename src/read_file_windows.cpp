/*
 * Reads the start of a regular file through the Win32 API. The path is first resolved to its full
 * form, whose entry is looked up and refused if it is a directory or device; only then is it
 * opened, checked again by its handle and read until the buffer is full or the file ends.
 */
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "read_file.h"
#include "windows_entry.h"
#include "windows_error.h"
#include "windows_names.h"

namespace {

// Reads the file at resolved's full path, path in UTF-8, as read_file_start does.
int read_start(const ResolvedWindowsPath& resolved, const char* path, char* buffer,
               std::size_t capacity, std::size_t* size) {
  unsigned long attributes = 0;
  if (const int error = look_up_windows_entry(resolved.full, &attributes); error != 0) return error;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return read_not_regular;
  warn_if_other_case(resolved, path, "checking");
  // Sharing reads, writes and deletion lets the open succeed beside a program that holds the file
  // for writing.
  const HANDLE file = CreateFileW(resolved.full, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  int error = GetFileType(file) == FILE_TYPE_DISK ? 0 : read_not_regular;
  std::size_t got = 0;
  while (error == 0 && got < capacity) {
    const std::size_t left = capacity - got;
    // ReadFile counts in 32 bits, so a larger size_t goes in pieces: 600 MiB takes reads of 256,
    // 256 and 88 MiB.
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (ReadFile(file, buffer + got, chunk, &n, nullptr) == 0) {
      error = errno_of(GetLastError());
      break;
    }
    // A successful read of no bytes is the end of a file shorter than capacity, not an error.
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
  int error = resolve_windows_path(path, 0, refuse_directory_component, &resolved);
  if (error != 0) return error;
  // Whichever way read_start returns, the name is freed once, below.
  error = read_start(resolved, path, buffer, capacity, size);
  std::free(resolved.name);
  return error;
}
