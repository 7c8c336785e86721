#include <windows.h>

// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string_view>

#include "output.h"
#include "replace_file.h"
#include "text.h"
#include "windows_entry.h"
#include "windows_error.h"
#include "windows_names.h"

namespace {

// The longest name of one directory entry that Windows' file systems take.
constexpr std::size_t max_component = 255;
// Room for ".tabmix.<pid>.<attempt>" and the terminating zero.
constexpr std::size_t temporary_name_size = 32;
// How long a target that another process holds open is waited for, and how often it is
// tried meanwhile.
constexpr ULONGLONG retry_ms = 1000;
constexpr DWORD retry_interval_ms = 20;

// What the replacement keeps of the old file's attributes: read-only ones are refused, the
// archive bit is set by the writing itself.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What the new file takes of the old one: its attributes and its access control list.
struct Kept {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  PSECURITY_DESCRIPTOR security = nullptr;  ///< holds dacl; freed with LocalFree
  PACL dacl = nullptr;
  SECURITY_INFORMATION what = 0;  ///< what of it to set; 0 for nothing
};

// Reads the access control list of the file at path into kept, unless it cannot be read.
void read_permissions(const wchar_t* path, Kept* kept) {
  if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &kept->dacl, nullptr, &kept->security) != ERROR_SUCCESS) {
    kept->dacl = nullptr;
    kept->security = nullptr;
    return;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(kept->security, &control, &revision) == 0) control = 0;
  kept->what = DACL_SECURITY_INFORMATION |
               ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                   : UNPROTECTED_DACL_SECURITY_INFORMATION);
}

// Gives the open file the access control list in kept. Returns 0 or the errno of the
// failure; a file system without access control lists has none to keep.
int set_permissions(HANDLE file, const Kept& kept) {
  if (kept.what == 0) return 0;
  const DWORD error =
      SetSecurityInfo(file, SE_FILE_OBJECT, kept.what, nullptr, nullptr, kept.dacl, nullptr);
  if (error == ERROR_SUCCESS || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
    return 0;
  return errno_of(error);
}

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Console control events (Ctrl-C, Ctrl-Break, closing the console, logging off, shutting
// down) are held back while the temporary file exists: the window of the replacement. The
// handler is registered once and never removed, since removing it waits for every handler
// call in progress, one of which may be waiting for the window. Windows runs it on a thread
// of its own.
SRWLOCK window_lock = SRWLOCK_INIT;
bool window_open = false;        // guarded by window_lock
bool event_held = false;         // guarded by window_lock
HANDLE window_closed = nullptr;  // set whenever the window is closed

// Closing the console, logging off and shutting down end the process once their handler
// returns, and Windows itself ends it a few seconds after the first; the handler waits for
// the window that long at most. The window lasts the held-file wait and a little more.
constexpr DWORD close_wait_ms = 3 * retry_ms;

BOOL WINAPI hold_back(DWORD event) {
  AcquireSRWLockExclusive(&window_lock);
  // Outside the window there is nothing to protect: the run ends at once, as the system's
  // own handler would end it, before the window can open.
  if (!window_open) ExitProcess(STATUS_CONTROL_C_EXIT);
  event_held = true;
  ReleaseSRWLockExclusive(&window_lock);
  // The main thread ends the run when it closes the window.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  (void)WaitForSingleObject(window_closed, close_wait_ms);
  return FALSE;  // on to the system's handler, which ends the process
}

// Opens the window of held control events. Returns 0 or the errno of the failure.
int open_window() {
  if (window_closed == nullptr) {
    const HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (closed == nullptr) return errno_of(GetLastError());
    if (SetConsoleCtrlHandler(hold_back, TRUE) == 0) {
      const int error = errno_of(GetLastError());
      (void)CloseHandle(closed);
      return error;
    }
    window_closed = closed;
  }
  AcquireSRWLockExclusive(&window_lock);
  (void)ResetEvent(window_closed);
  window_open = true;
  event_held = false;
  ReleaseSRWLockExclusive(&window_lock);
  return 0;
}

// Closes the window; an event that arrived meanwhile ends the run now, with the status
// Windows gives a program ended by Ctrl-C.
void close_window() {
  AcquireSRWLockExclusive(&window_lock);
  window_open = false;
  const bool held = event_held;
  ReleaseSRWLockExclusive(&window_lock);
  (void)SetEvent(window_closed);
  if (held) ExitProcess(STATUS_CONTROL_C_EXIT);
}

constexpr unsigned temporary_attempts = 100;

// Writes the temporary name of the given attempt, ".tabmix.<pid>.<attempt>", with its
// terminating zero, at out.
void put_temporary_name(wchar_t* out, unsigned attempt) {
  char name[temporary_name_size];
  char* p = put_text(name, ".tabmix.");
  p = put_decimal(p, static_cast<unsigned>(GetCurrentProcessId()));
  p = put_text(p, ".");
  p = put_decimal(p, attempt);
  *p = '\0';
  for (std::size_t i = 0; i <= static_cast<std::size_t>(p - name); ++i)
    out[i] = static_cast<wchar_t>(name[i]);
}

// Creates a new file with a name of its own in the directory that temporary begins with
// (dir_size characters), and leaves its full name in temporary. The name is short, so that
// it fits wherever the target's name fits. Returns the handle, or INVALID_HANDLE_VALUE.
HANDLE create_temporary(wchar_t* temporary, std::size_t dir_size, DWORD attributes) {
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    put_temporary_name(temporary + dir_size, attempt);
    // Shared for deletion only, so that MoveFileExW can open it while it is open here.
    const HANDLE file = CreateFileW(temporary, GENERIC_WRITE | DELETE | WRITE_DAC,
                                    FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;  // the last error is ERROR_FILE_EXISTS
}

// Marks the open file to be deleted when closed, or not.
bool set_delete_on_close(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// Writes all size bytes of data to file. Returns 0 or the errno of the failure.
int write_whole(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    constexpr std::size_t max_chunk = 1 << 30;
    const auto chunk = static_cast<DWORD>(size < max_chunk ? size : max_chunk);
    DWORD written = 0;
    if (WriteFile(file, data, chunk, &written, nullptr) == 0) return errno_of(GetLastError());
    if (written == 0) return EIO;
    data += written;
    size -= written;
  }
  return 0;
}

// Tells whether another process holds path open in a way that keeps it from being replaced.
bool is_held(const wchar_t* path) {
  const HANDLE probe =
      CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  (void)CloseHandle(probe);
  return false;
}

// Moves the file at from onto target; with file, the temporary file open as file. Windows
// refuses to replace a file that another process holds open (a compiler reading the old
// table, an editor, a virus scanner), so a refusal is retried for a while before it counts.
// The mark to delete the file on close, where marked, is lifted for each attempt only, or
// the table would be deleted in its place; while the target is held it stays. Returns 0 or
// the errno of the failure.
int move_onto(HANDLE file, bool marked, const wchar_t* from, const wchar_t* target) {
  const ULONGLONG deadline = GetTickCount64() + retry_ms;
  for (;;) {
    DWORD error = ERROR_SHARING_VIOLATION;
    if (!is_held(target)) {
      if (marked && !set_delete_on_close(file, false)) return errno_of(GetLastError());
      if (MoveFileExW(from, target, MOVEFILE_REPLACE_EXISTING) != 0) return 0;
      error = GetLastError();
      if (marked && !set_delete_on_close(file, true)) return errno_of(error);
    }
    const bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!refused || GetTickCount64() >= deadline) return errno_of(error);
    Sleep(retry_interval_ms);
  }
}

// Checks the last component of name, the wide form of the path: it must name a file, of a
// length the file system takes. Returns 0 or the errno of the refusal.
int check_base(const wchar_t* name) {
  if (const int error = refuse_directory_component(name); error != 0) return error;
  const wchar_t* base = name;
  for (const wchar_t* p = name; *p != L'\0'; ++p)
    if (is_separator(*p)) base = p + 1;
  return std::wcslen(base) > max_component ? ENAMETOOLONG : 0;
}

}  // namespace

struct Replacement {
  ResolvedWindowsPath target;  // full: the path's full form; spare: the temporary file's
  Kept kept;
  HANDLE file = INVALID_HANDLE_VALUE;  // the temporary file, open until it is in place
  bool marked = false;                 // to be deleted when closed
  bool existed = false;                // the path named a file before
  bool committed = false;
  wchar_t* aside = nullptr;  // the old file's other full name while it is kept aside
  bool kept_aside = false;
  int keep_error = EINVAL;  // why the old file could not be kept aside
};

namespace {

// Writes the new file beside target's path, complete, after the refusals. Returns 0 or the
// errno of the step that failed.
int write_new(Replacement* file, const char* path, const char* data, std::size_t size) {
  const ResolvedWindowsPath& target = file->target;
  std::wmemcpy(target.spare, target.full, target.dir_size);

  // An existing file is kept if it is read-only, as a file without write permission is on
  // POSIX systems. Windows itself refuses to move a file onto a read-only one; wine does not.
  // It keeps its name, in its own case, which the target takes.
  unsigned long old = 0;
  const int found = look_up_windows_entry(target.full, &old);
  if (found == 0) {
    if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if ((old & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    if ((old & kept_attributes) != 0) file->kept.attributes = old & kept_attributes;
    read_permissions(target.full, &file->kept);
    warn_if_other_case(target, path, "replacing");
    file->existed = true;
  } else if (found != ENOENT) {
    return found;
  }

  file->file = create_temporary(target.spare, target.dir_size, file->kept.attributes);
  if (file->file == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  // Not every file system takes the mark; without it the file is removed by name on failure.
  file->marked = set_delete_on_close(file->file, true);
  // The old file's permissions before any data, as on POSIX systems.
  const int error = set_permissions(file->file, file->kept);
  return error != 0 ? error : write_whole(file->file, data, size);
}

// Links the old file to a free temporary name, so that it can be put back. Where the file
// system makes no such link (FAT), keep_error tells why.
void keep_aside(Replacement* file) {
  const ResolvedWindowsPath& target = file->target;
  file->aside =
      static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * (target.dir_size + temporary_name_size)));
  if (file->aside == nullptr) {
    file->keep_error = ENOMEM;
    return;
  }
  std::wmemcpy(file->aside, target.full, target.dir_size);
  for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
    put_temporary_name(file->aside + target.dir_size, attempt);
    if (CreateHardLinkW(file->aside, target.full, nullptr) != 0) {
      file->kept_aside = true;
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      // A file system without hard links answers as POSIX systems' link does.
      const bool no_links = error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
      file->keep_error = no_links ? EPERM : errno_of(error);
      return;
    }
  }
  file->keep_error = EEXIST;
}

}  // namespace

int begin_replacements() { return open_window(); }

void end_replacements() {
  // An event that arrived meanwhile takes effect here, with the directory in order.
  close_window();
}

int prepare_replacement(const char* path, const char* data, std::size_t size, Replacement** out) {
  *out = nullptr;
  void* block = std::malloc(sizeof(Replacement));
  if (block == nullptr) return ENOMEM;
  auto* file = new (block) Replacement;
  // The temporary file's full name takes the spare room, beside the target's.
  int error = resolve_windows_path(path, temporary_name_size, check_base, &file->target);
  if (error == 0) error = write_new(file, path, data, size);
  if (error != 0) {
    end_replacement(file);
    return error;
  }
  *out = file;
  return 0;
}

int commit_replacement(Replacement* file, bool keep_old) {
  if (keep_old && file->existed) keep_aside(file);
  const int error = move_onto(file->file, file->marked, file->target.spare, file->target.full);
  if (error != 0) return error;
  // In its place, the file is closed as it is.
  (void)CloseHandle(file->file);
  file->file = INVALID_HANDLE_VALUE;
  file->committed = true;
  return 0;
}

int restore_replacement(Replacement* file) {
  if (!file->committed) return 0;
  if (file->kept_aside) {
    if (const int error = move_onto(INVALID_HANDLE_VALUE, false, file->aside, file->target.full);
        error != 0)
      return error;
    file->kept_aside = false;
  } else if (!file->existed) {
    if (DeleteFileW(file->target.full) == 0) return errno_of(GetLastError());
  } else {
    return file->keep_error;
  }
  file->committed = false;
  return 0;
}

void end_replacement(Replacement* file) {
  if (file == nullptr) return;
  if (file->file != INVALID_HANDLE_VALUE) {
    // The file goes with the close, or is removed by name where the mark is refused:
    // nothing a failed close could change.
    const bool deleted_on_close = set_delete_on_close(file->file, true);
    (void)CloseHandle(file->file);
    if (!deleted_on_close) (void)DeleteFileW(file->target.spare);
  }
  if (file->kept_aside) (void)DeleteFileW(file->aside);
  (void)LocalFree(file->kept.security);
  std::free(file->target.name);
  std::free(file->aside);
  file->~Replacement();
  std::free(file);
}
