// Linked into a second tabmix for the tests, tabmix_faults, to make the system calls of a
// run fail, or answer as Windows does where wine answers otherwise. The program calls the
// system through the import pointers __imp_<function>; this unit defines those pointers
// itself, as objects given to the linker before the system's import libraries, so that they
// lead to the fakes below, which then call the system's own function. Each comes from the
// environment:
//
//   TABMIX_FAULTS=<call>=<Windows error>[:<times>][@<first>][,...]
//       the call fails with that error, every time or <times> times, from its first call or
//       from its <first>;
//   TABMIX_FAULT_PID=<n>
//       GetCurrentProcessId returns n, so that a test knows the temporary names beforehand;
//   TABMIX_FAULT_PROTECTED=1
//       an access control list read from a file says it is protected from inheritance, as
//       Windows keeps it (wine keeps no such state for a file);
//   TABMIX_FAULT_CLOCK=1
//       GetTickCount64 counts only the milliseconds the program has asked Sleep for, and
//       Sleep returns at once: the program's waits are measured however busy the machine is;
//   TABMIX_FAULT_WRITTEN=<n>
//       WriteFile to a handle other than standard output and error writes n bytes at most
//       and reports success, 0 bytes included (a run that keeps asking for nothing is ended
//       with status 3 at the thousandth call);
//   TABMIX_FAULT_EVENT=<control event>[@<n>]
//       at the first call of MoveFileExW, or at its nth, the event (CTRL_C_EVENT 0,
//       CTRL_BREAK_EVENT 1, CTRL_CLOSE_EVENT 2, CTRL_LOGOFF_EVENT 5, CTRL_SHUTDOWN_EVENT 6) goes to
//       the handler that the program added last with SetConsoleCtrlHandler, on a thread of its own
//       as Windows sends it, and the call waits for the handler, a second at most, as a table held
//       that long would keep the program; a handler that returns FALSE, or any handler of the last
//       three events, ends the process as Windows then does, with STATUS_CONTROL_C_EXIT;
//   TABMIX_FAULT_HOLD=<file>
//       once the wait for the mutex of the directory's lock has returned, the next call of
//       CreateFileW waits until the file exists (looked for every few milliseconds): the run
//       keeps the lock, as a slow one would, until then, or until it is ended;
//   TABMIX_FAULT_REPORT=<file>
//       appends a line for each call of MoveFileExW ("MoveFileExW <GetTickCount64>"), of
//       SetSecurityInfo ("SetSecurityInfo <what, in hexadecimal>"), of a delete-on-close
//       mark set or lifted ("SetFileInformationByHandle <1 or 0>"), of a hard link made
//       ("CreateHardLinkW made"), of a mutex asked for, before the system is asked
//       ("CreateMutexW asked"), of a wait for that mutex, once before the system is asked
//       ("WaitForSingleObject asked") and once with what it returned ("WaitForSingleObject
//       <0 for the mutex had, 128 for it had abandoned, ...>"), and
//       of a control event that the system delivers to the program's handler ("control
//       event <event>"), and when the program exits, "error mode <GetErrorMode()>".
//
// The calls that take faults are "MoveFileExW", "SetFileInformationByHandle" (setting or
// lifting the delete-on-close mark), "WriteFile" (to a handle other than standard output and
// error), "SetSecurityInfo", "CreateHardLinkW" and "CreateMutexW". Always, as Windows does, a file
// marked to be deleted on close cannot be moved (its opening by name fails with a pending deletion,
// ERROR_ACCESS_DENIED); wine moves it and keeps it. And every block that malloc gives is filled
// with '*' first, as wide characters: wine's fresh heap is zeroed, so a name that the program
// leaves without its terminating zero would work by luck, where now it holds a character that no
// file name may hold.

#include <windows.h>

// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The system's own function, from the DLL that exports it.
template <typename Function>
Function real(const wchar_t* dll, const char* name) {
  const FARPROC function = GetProcAddress(LoadLibraryW(dll), name);
  if (function == nullptr) std::abort();
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// The Windows error that TABMIX_FAULTS gives call, or 0; how many of its calls fail (0 for
// all), and the first that does (counted from 1).
DWORD failure_of(const char* call, unsigned* times, unsigned* first) {
  const char* faults = std::getenv("TABMIX_FAULTS");
  const std::size_t length = std::strlen(call);
  for (const char* p = faults; p != nullptr && *p != '\0';) {
    if (std::strncmp(p, call, length) == 0 && p[length] == '=') {
      char* end = nullptr;
      const unsigned long error = std::strtoul(p + length + 1, &end, 10);
      *times = *end == ':' ? static_cast<unsigned>(std::strtoul(end + 1, &end, 10)) : 0;
      *first = *end == '@' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 1;
      return static_cast<DWORD>(error);
    }
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
  return 0;
}

// Tells whether the call is to fail, with the last error set; calls counts the calls so far.
bool fault_at(const char* call, unsigned& calls) {
  ++calls;
  unsigned times = 0;
  unsigned first = 1;
  const DWORD error = failure_of(call, &times, &first);
  if (error == 0 || calls < first || (times != 0 && calls - first >= times)) return false;
  SetLastError(error);
  return true;
}

// Appends a line to the report, if one is asked for. Through the C runtime's DLL, whose
// calls of the system are its own, not the fakes.
void report(const std::string& line) {
  const char* path = std::getenv("TABMIX_FAULT_REPORT");
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "ab");
  if (file == nullptr) std::abort();
  if (std::fprintf(file, "%s\n", line.c_str()) < 0 || std::fclose(file) != 0) std::abort();
}

// The error mode the process ends with, read from inside it.
struct ErrorModeReport {
  ErrorModeReport() = default;
  ErrorModeReport(const ErrorModeReport&) = delete;
  ErrorModeReport& operator=(const ErrorModeReport&) = delete;
  ~ErrorModeReport() { report("error mode " + std::to_string(GetErrorMode())); }
} error_mode_report;

// The files opened through CreateFileW and still open: their full names, and whether they
// are marked to be deleted on close. Never freed, as handles may be closed during exit.
struct OpenFile {
  HANDLE handle;
  std::wstring name;
  bool marked;
};
std::vector<OpenFile>& open_files() {
  static auto* files = new std::vector<OpenFile>;
  return *files;
}

std::wstring full_name(const wchar_t* name) {
  const DWORD size = GetFullPathNameW(name, 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD used = GetFullPathNameW(name, size, full.data(), nullptr);
  full.resize(used < size ? used : 0);
  return full;
}

bool is_marked(const wchar_t* name) {
  const std::wstring full = full_name(name);
  for (const OpenFile& file : open_files())
    if (file.marked &&
        CompareStringOrdinal(file.name.c_str(), -1, full.c_str(), -1, TRUE) == CSTR_EQUAL)
      return true;
  return false;
}

// The mutex of the directory's lock, as CreateMutexW gave it, until it is closed.
HANDLE lock_mutex = nullptr;
// Whether the next call of CreateFileW waits for the file of TABMIX_FAULT_HOLD.
bool hold_lock = false;

// Waits until the file of TABMIX_FAULT_HOLD exists.
void wait_for_hold_file() {
  static const auto sleep = real<decltype(&Sleep)>(L"kernel32.dll", "Sleep");
  const char* release = std::getenv("TABMIX_FAULT_HOLD");
  while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) sleep(2);
}

HANDLE WINAPI fake_CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE model) {
  static const auto system = real<decltype(&CreateFileW)>(L"kernel32.dll", "CreateFileW");
  if (hold_lock) {
    hold_lock = false;
    wait_for_hold_file();
  }
  const HANDLE file = system(name, access, share, security, disposition, flags, model);
  if (file != INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();  // ERROR_ALREADY_EXISTS tells of an existing file
    open_files().push_back({file, full_name(name), false});
    SetLastError(error);
  }
  return file;
}

BOOL WINAPI fake_CloseHandle(HANDLE handle) {
  static const auto system = real<decltype(&CloseHandle)>(L"kernel32.dll", "CloseHandle");
  if (handle == lock_mutex) lock_mutex = nullptr;
  auto& files = open_files();
  for (auto file = files.begin(); file != files.end(); ++file) {
    if (file->handle == handle) {
      files.erase(file);
      break;
    }
  }
  return system(handle);
}

BOOL WINAPI fake_SetFileInformationByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind,
                                            LPVOID information, DWORD size) {
  static const auto system =
      real<decltype(&SetFileInformationByHandle)>(L"kernel32.dll", "SetFileInformationByHandle");
  if (kind != FileDispositionInfo) return system(handle, kind, information, size);
  static unsigned calls = 0;
  if (fault_at("SetFileInformationByHandle", calls)) return FALSE;
  const BOOL done = system(handle, kind, information, size);
  if (done != 0) {
    const bool marked = static_cast<const FILE_DISPOSITION_INFO*>(information)->DeleteFile != 0;
    report(marked ? "SetFileInformationByHandle 1" : "SetFileInformationByHandle 0");
    for (OpenFile& file : open_files())
      if (file.handle == handle) file.marked = marked;
  }
  return done;
}

// The handler of control events that the program added last.
PHANDLER_ROUTINE control_handler = nullptr;

// Stands for the program's handler with the system, to report each event it delivers.
BOOL WINAPI report_control_event(DWORD event) {
  report("control event " + std::to_string(event));
  return control_handler(event);
}

BOOL WINAPI fake_SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  static const auto system =
      real<decltype(&SetConsoleCtrlHandler)>(L"kernel32.dll", "SetConsoleCtrlHandler");
  if (handler == nullptr || (add == 0 && handler != control_handler)) return system(handler, add);
  if (add == 0) {
    control_handler = nullptr;
    return system(report_control_event, FALSE);
  }
  // Set before the system can deliver an event to it.
  const PHANDLER_ROUTINE previous = control_handler;
  control_handler = handler;
  if (previous == nullptr && system(report_control_event, TRUE) == 0) {
    control_handler = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Runs the handler of control events with the event given, as Windows does on a thread of
// its own, and ends the process where Windows would.
DWORD WINAPI send_event(LPVOID parameter) {
  const auto event = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter));
  const BOOL handled = control_handler != nullptr && control_handler(event) != 0;
  if (!handled || event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
      event == CTRL_SHUTDOWN_EVENT)
    ExitProcess(STATUS_CONTROL_C_EXIT);
  return 0;
}

// Sends the control event of TABMIX_FAULT_EVENT, if any is meant for the call of
// MoveFileExW with that number, and waits a second at most for its handler.
void send_control_event(unsigned call) {
  const char* event = std::getenv("TABMIX_FAULT_EVENT");
  if (event == nullptr) return;
  char* end = nullptr;
  const auto parameter = reinterpret_cast<LPVOID>(std::strtoul(event, &end, 10));
  const unsigned at = *end == '@' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 1;
  if (call != at) return;
  const HANDLE thread = CreateThread(nullptr, 0, send_event, parameter, 0, nullptr);
  if (thread == nullptr) std::abort();
  (void)WaitForSingleObject(thread, 1000);
}

BOOL WINAPI fake_MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  static const auto system = real<decltype(&MoveFileExW)>(L"kernel32.dll", "MoveFileExW");
  report("MoveFileExW " + std::to_string(GetTickCount64()));
  static unsigned calls = 0;
  send_control_event(calls + 1);
  if (fault_at("MoveFileExW", calls)) return FALSE;
  if (is_marked(from)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return system(from, to, flags);
}

BOOL WINAPI fake_WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                           LPOVERLAPPED overlapped) {
  static const auto system = real<decltype(&WriteFile)>(L"kernel32.dll", "WriteFile");
  static unsigned calls = 0;
  if (file == GetStdHandle(STD_OUTPUT_HANDLE) || file == GetStdHandle(STD_ERROR_HANDLE))
    return system(file, data, size, written, overlapped);
  if (fault_at("WriteFile", calls)) return FALSE;
  if (const char* most = std::getenv("TABMIX_FAULT_WRITTEN"); most != nullptr) {
    const auto limit = static_cast<DWORD>(std::strtoul(most, nullptr, 10));
    if (size > limit) size = limit;
    static unsigned for_nothing = 0;
    if (size == 0 && ++for_nothing == 1000) ExitProcess(3);
  }
  return system(file, data, size, written, overlapped);
}

// The program's clock, and its waits, under TABMIX_FAULT_CLOCK.
ULONGLONG slept_ms = 0;

bool virtual_clock() { return std::getenv("TABMIX_FAULT_CLOCK") != nullptr; }

ULONGLONG WINAPI fake_GetTickCount64() {
  static const auto system = real<decltype(&GetTickCount64)>(L"kernel32.dll", "GetTickCount64");
  return virtual_clock() ? slept_ms : system();
}

void WINAPI fake_Sleep(DWORD milliseconds) {
  static const auto system = real<decltype(&Sleep)>(L"kernel32.dll", "Sleep");
  if (!virtual_clock()) return system(milliseconds);
  slept_ms += milliseconds;
}

DWORD WINAPI fake_GetCurrentProcessId() {
  static const auto system =
      real<decltype(&GetCurrentProcessId)>(L"kernel32.dll", "GetCurrentProcessId");
  const char* pid = std::getenv("TABMIX_FAULT_PID");
  return pid != nullptr ? static_cast<DWORD>(std::strtoul(pid, nullptr, 10)) : system();
}

DWORD WINAPI fake_GetNamedSecurityInfoW(LPCWSTR name, SE_OBJECT_TYPE type,
                                        SECURITY_INFORMATION what, PSID* owner, PSID* group,
                                        PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  static const auto system =
      real<decltype(&GetNamedSecurityInfoW)>(L"advapi32.dll", "GetNamedSecurityInfoW");
  const DWORD error = system(name, type, what, owner, group, dacl, sacl, descriptor);
  if (error == ERROR_SUCCESS && std::getenv("TABMIX_FAULT_PROTECTED") != nullptr &&
      SetSecurityDescriptorControl(*descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0)
    std::abort();
  return error;
}

DWORD WINAPI fake_SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION what,
                                  PSID owner, PSID group, PACL dacl, PACL sacl) {
  static const auto system = real<decltype(&SetSecurityInfo)>(L"advapi32.dll", "SetSecurityInfo");
  char hex[16];
  (void)std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(what));
  report(std::string("SetSecurityInfo ") + hex);
  static unsigned calls = 0;
  if (fault_at("SetSecurityInfo", calls)) return GetLastError();
  return system(handle, type, what, owner, group, dacl, sacl);
}

BOOL WINAPI fake_CreateHardLinkW(LPCWSTR name, LPCWSTR existing, LPSECURITY_ATTRIBUTES security) {
  static const auto system = real<decltype(&CreateHardLinkW)>(L"kernel32.dll", "CreateHardLinkW");
  static unsigned calls = 0;
  if (fault_at("CreateHardLinkW", calls)) return FALSE;
  const BOOL made = system(name, existing, security);
  if (made != 0) report("CreateHardLinkW made");
  return made;
}

HANDLE WINAPI fake_CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name) {
  static const auto system = real<decltype(&CreateMutexW)>(L"kernel32.dll", "CreateMutexW");
  report("CreateMutexW asked");
  static unsigned calls = 0;
  if (fault_at("CreateMutexW", calls)) return nullptr;
  lock_mutex = system(security, owned, name);
  return lock_mutex;
}

// A wait for any other handle is the system's alone. Its function is looked up without the
// guard of a local static, which the C++ runtime may make of a wait.
DWORD WINAPI fake_WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  static decltype(&WaitForSingleObject) system = nullptr;
  if (system == nullptr)
    system = real<decltype(&WaitForSingleObject)>(L"kernel32.dll", "WaitForSingleObject");
  if (handle == nullptr || handle != lock_mutex) return system(handle, milliseconds);
  report("WaitForSingleObject asked");
  const DWORD waited = system(handle, milliseconds);
  const DWORD error = GetLastError();
  report("WaitForSingleObject " + std::to_string(waited));
  hold_lock = std::getenv("TABMIX_FAULT_HOLD") != nullptr;
  SetLastError(error);
  return waited;
}

}  // namespace

// malloc is no import pointer: the program calls it directly, and the C runtime's import
// library leads the call on to the runtime's DLL (msvcrt.dll or the UCRT's), unless the
// program defines it itself. The runtime's own malloc is the one beside the free that the
// program imports, so that free takes back what it gives.
extern "C" void (*__imp_free)(void*);

extern "C" void* malloc(std::size_t size) {
  using Malloc = void* (*)(std::size_t);
  // Set on the first call, without the guard of a local static initialised by a call, which
  // could itself call malloc.
  static Malloc system = nullptr;
  if (system == nullptr) {
    HMODULE runtime = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(__imp_free), &runtime) == 0)
      std::abort();
    system =
        reinterpret_cast<Malloc>(reinterpret_cast<void (*)()>(GetProcAddress(runtime, "malloc")));
    if (system == nullptr) std::abort();
  }
  void* block = system(size);
  if (block != nullptr) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = i % 2 == 0 ? '*' : 0;
  }
  return block;
}

// The import pointers, under the names the compiler gives calls of functions that the
// system headers declare imported from a DLL.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
decltype(&CreateFileW) __imp_CreateFileW = fake_CreateFileW;
decltype(&CloseHandle) __imp_CloseHandle = fake_CloseHandle;
decltype(&SetFileInformationByHandle) __imp_SetFileInformationByHandle =
    fake_SetFileInformationByHandle;
decltype(&MoveFileExW) __imp_MoveFileExW = fake_MoveFileExW;
decltype(&WriteFile) __imp_WriteFile = fake_WriteFile;
decltype(&GetCurrentProcessId) __imp_GetCurrentProcessId = fake_GetCurrentProcessId;
decltype(&GetNamedSecurityInfoW) __imp_GetNamedSecurityInfoW = fake_GetNamedSecurityInfoW;
decltype(&SetSecurityInfo) __imp_SetSecurityInfo = fake_SetSecurityInfo;
decltype(&SetConsoleCtrlHandler) __imp_SetConsoleCtrlHandler = fake_SetConsoleCtrlHandler;
decltype(&GetTickCount64) __imp_GetTickCount64 = fake_GetTickCount64;
decltype(&Sleep) __imp_Sleep = fake_Sleep;
decltype(&CreateHardLinkW) __imp_CreateHardLinkW = fake_CreateHardLinkW;
decltype(&CreateMutexW) __imp_CreateMutexW = fake_CreateMutexW;
decltype(&WaitForSingleObject) __imp_WaitForSingleObject = fake_WaitForSingleObject;
}
// NOLINTEND(bugprone-reserved-identifier)
