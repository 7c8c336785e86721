// Linked into a second tabmix for the tests, tabmix_faults, to make the system calls of a
// run fail, or answer as Windows does where wine answers otherwise. The program calls the
// system through the import pointers __imp_<function>; this unit defines those pointers
// itself, as objects given to the linker before the system's import libraries, so that they
// lead to the fakes below, which then call the system's own function. Each comes from the
// environment:
//
//   TABMIX_FAULTS=<call>=<Windows error>[:<times>][,...]
//       the call fails with that error, every time or its first times;
//   TABMIX_FAULT_PID=<n>
//       GetCurrentProcessId returns n, so that a test knows the temporary names beforehand;
//   TABMIX_FAULT_PROTECTED=1
//       an access control list read from a file says it is protected from inheritance, as
//       Windows keeps it (wine keeps no such state for a file);
//   TABMIX_FAULT_REPORT=<file>
//       appends a line for each call of MoveFileExW ("MoveFileExW <GetTickCount64>") and of
//       SetSecurityInfo ("SetSecurityInfo <what, in hexadecimal>"), and when the program
//       exits, "error mode <GetErrorMode()>".
//
// The calls that take faults are "MoveFileExW", "SetFileInformationByHandle" (setting the
// delete-on-close mark), "WriteFile" (to a handle other than standard output and error) and
// "SetSecurityInfo". Always, as Windows does, a file marked to be deleted on close cannot be
// moved (its opening by name fails with a pending deletion, ERROR_ACCESS_DENIED); wine
// moves it and keeps it.

#include <windows.h>

// After windows.h, which it needs.
#include <aclapi.h>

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

// The Windows error that TABMIX_FAULTS gives call, or 0, and how many of its calls fail (0
// for all).
DWORD failure_of(const char* call, unsigned* times) {
  const char* faults = std::getenv("TABMIX_FAULTS");
  const std::size_t length = std::strlen(call);
  for (const char* p = faults; p != nullptr && *p != '\0';) {
    if (std::strncmp(p, call, length) == 0 && p[length] == '=') {
      char* end = nullptr;
      const unsigned long error = std::strtoul(p + length + 1, &end, 10);
      *times = *end == ':' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 0;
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
  const DWORD error = failure_of(call, &times);
  if (error == 0 || (times != 0 && calls > times)) return false;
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

HANDLE WINAPI fake_CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE model) {
  static const auto system = real<decltype(&CreateFileW)>(L"kernel32.dll", "CreateFileW");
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
    for (OpenFile& file : open_files())
      if (file.handle == handle)
        file.marked = static_cast<const FILE_DISPOSITION_INFO*>(information)->DeleteFile != 0;
  }
  return done;
}

BOOL WINAPI fake_MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  static const auto system = real<decltype(&MoveFileExW)>(L"kernel32.dll", "MoveFileExW");
  report("MoveFileExW " + std::to_string(GetTickCount64()));
  static unsigned calls = 0;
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
  if (file != GetStdHandle(STD_OUTPUT_HANDLE) && file != GetStdHandle(STD_ERROR_HANDLE) &&
      fault_at("WriteFile", calls))
    return FALSE;
  return system(file, data, size, written, overlapped);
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

}  // namespace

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
}
// NOLINTEND(bugprone-reserved-identifier)
