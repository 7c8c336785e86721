#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "directory_lock.h"
#include "text.h"
#include "windows_entry.h"
#include "windows_error.h"
#include "windows_names.h"

namespace {

// The name of the mutex of the directory at the full path dir: its volume's serial number
// and its file index, which no other directory on the machine has at the same time, by
// whatever path it is reached. Returns 0 or the errno of the failure.
int mutex_name(const wchar_t* dir, wchar_t (&name)[48]) {
  const HANDLE handle =
      CreateFileW(dir, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  const DWORD error = GetLastError();
  (void)CloseHandle(handle);
  if (!known) return errno_of(error);
  // In the global namespace, so that runs in every session of the machine meet.
  wchar_t* p = name;
  for (const wchar_t c : std::wstring_view(L"Global\\tabmix.")) *p++ = c;
  p = put_hex(p, information.dwVolumeSerialNumber, 8);
  *p++ = L'.';
  p = put_hex(put_hex(p, information.nFileIndexHigh, 8), information.nFileIndexLow, 8);
  *p = L'\0';
  return 0;
}

}  // namespace

int lock_directory(const char* path, LockKind, DirectoryLock* lock) {
  lock->handle = -1;
  ResolvedWindowsPath resolved;
  int error = resolve_windows_path(path, 0, refuse_directory_component, &resolved);
  if (error != 0) return error;
  // The directory without the backslash after it, but for a drive's root, which needs it.
  std::size_t size = resolved.dir_size;
  if (size > 1 && resolved.full[size - 2] != L':') --size;
  resolved.full[size] = L'\0';
  wchar_t name[48];
  error = mutex_name(resolved.full, name);
  std::free(resolved.name);
  if (error != 0) return error;

  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return errno_of(GetLastError());
  // A run that ended without letting go of the mutex leaves it abandoned: taken all the same.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    error = errno_of(GetLastError());
    (void)CloseHandle(mutex);
    return error;
  }
  lock->handle = reinterpret_cast<std::intptr_t>(mutex);
  return 0;
}

void unlock_directory(DirectoryLock* lock) {
  if (lock->handle == -1) return;
  const auto mutex = reinterpret_cast<HANDLE>(lock->handle);  // NOLINT(performance-no-int-to-ptr)
  (void)ReleaseMutex(mutex);
  (void)CloseHandle(mutex);
  lock->handle = -1;
}
