// Test support on Windows: scratch directories and child processes.

#include <windows.h>

#include <atomic>
#include <climits>
#include <filesystem>

#include "gtest/gtest.h"
#include "test_util.h"

namespace fs = std::filesystem;

const int failed_run_status = -1;

namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminating zero is
  // counted or written; a length of 0 would make the call fail, hence the early return above.
  const int size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// The argument as the C runtime's command line parser reads it back: quoted where it holds
// white space or quotes, with the backslashes before a quote doubled.
std::wstring quote_argument(const std::wstring& arg) {
  // An empty argument needs its quotes too: bare, it would vanish from the command line and shift
  // those after it.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote. For a\"b the count is 1 at the quote, so three
    // backslashes and the quote are written; in "a\b c" the one before b stays single.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // The closing quote follows, so trailing backslashes are doubled as well: one at the end would
  // otherwise escape that quote.
  out.append(2 * backslashes, L'\\');
  out.push_back(L'"');
  return out;
}

std::string windows_error(const char* what) {
  return std::string(what) + ": error " + std::to_string(GetLastError());
}

// Reads the pipe to its end into text.
void drain(HANDLE pipe, std::string* text) {
  char buffer[4096];
  DWORD got = 0;
  // ReadFile fails once the pipe is empty and every write handle to it is closed, in this process
  // as in the child; that is the usual end of the loop.
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
    text->append(buffer, got);
}

}  // namespace

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD size = GetTempPathW(MAX_PATH + 1, temp);
  // For a buffer that is too small the call returns the size it needs, hence the upper bound. The
  // path it gives ends in a backslash, so the name below is appended directly.
  if (size == 0 || size > MAX_PATH) ADD_FAILURE() << windows_error("GetTempPathW");
  // Shared by all instances in the process, while the process id keeps parallel test programs
  // apart. A directory left by an earlier process with the same id only costs another attempt.
  static std::atomic<unsigned> made{0};
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring path = std::wstring(temp) + L"tabmix-test." +
                              std::to_wstring(GetCurrentProcessId()) + L"." +
                              std::to_wstring(made++);
    if (CreateDirectoryW(path.c_str(), nullptr) != 0) {
      path_ = narrow(path);
      return;
    }
    // Another name would not cure any other error.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ADD_FAILURE() << windows_error("CreateDirectoryW");
}

ScratchDir::~ScratchDir() {
  // The overloads that take an error code are used so that cleaning up does not throw from the
  // destructor.
  std::error_code ignored;
  // Tests may leave read-only files behind, which Windows does not delete.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
    (void)SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(path_, ignored);
}

Child start(const std::vector<std::string>& argv, const ChildSetup& setup) {
  Child child;
  std::wstring command;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    std::wstring arg = widen(argv[i]);
    // Only the program's path gets backslashes; slashes in later arguments reach the child as
    // given.
    if (i == 0)
      for (wchar_t& c : arg)
        if (c == L'/') c = L'\\';
    if (i > 0) command += L' ';
    command += quote_argument(arg);
  }

  // The child inherits the write ends of the pipes and an empty standard input; this process
  // keeps the read ends to itself.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (CreatePipe(&out_read, &out_write, &inherit, 0) == 0 ||
      CreatePipe(&err_read, &err_write, &inherit, 0) == 0 ||
      SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0) == 0 ||
      SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0) == 0) {
    ADD_FAILURE() << windows_error("CreatePipe");
    return child;
  }
  const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) ADD_FAILURE() << windows_error("CreateFileW NUL");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  // Even without standard output the child inherits out_write, as it does every inheritable
  // handle, so that pipe ends only when the child does.
  startup.hStdOutput = setup.close_stdout ? nullptr : out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const std::wstring dir = widen(setup.dir);
  // With no application name, the program is taken from the start of the command line and searched
  // for. The buffer must be writable, since CreateProcessW may change it.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     dir.empty() ? nullptr : dir.c_str(), &startup, &process) == 0) {
    ADD_FAILURE() << windows_error("CreateProcessW") << " for " << argv[0];
  } else {
    CloseHandle(process.hThread);
    child.process = process.hProcess;
  }
  CloseHandle(in);
  // The write ends must be closed here: while this process held one, the reads in finish() would
  // not come to an end.
  CloseHandle(out_write);
  CloseHandle(err_write);
  child.out = out_read;
  child.err = err_read;
  return child;
}

Outcome finish(const Child& child) {
  Outcome outcome;
  outcome.status = INT_MIN;  // until the process reports one: -1 is a status of its own here
  // start() returns such a child when it could not set up the pipes, before any process was made.
  if (child.out == nullptr) return outcome;
  // Both pipes at once, so that a child filling one while this reads the other cannot stall.
  // A thread of the system's own: not every MinGW compiler has std::thread.
  struct Drain {
    HANDLE pipe;
    std::string* text;
  } err{static_cast<HANDLE>(child.err), &outcome.err};
  // It captures nothing, so it converts to the plain function pointer CreateThread takes; the pipe
  // and its text travel through the one pointer argument.
  const auto drain_err = [](void* job) -> DWORD {
    drain(static_cast<Drain*>(job)->pipe, static_cast<Drain*>(job)->text);
    return 0;
  };
  const HANDLE err_reader = CreateThread(nullptr, 0, drain_err, &err, 0, nullptr);
  if (err_reader == nullptr) {
    ADD_FAILURE() << windows_error("CreateThread");
    drain(err.pipe, err.text);
  }
  drain(child.out, &outcome.out);
  // The thread writes through err, a local of this function, into outcome.err, so it must have
  // ended before either is used or goes away.
  if (err_reader != nullptr) {
    (void)WaitForSingleObject(err_reader, INFINITE);
    CloseHandle(err_reader);
  }
  CloseHandle(child.out);
  CloseHandle(child.err);
  if (child.process != nullptr) {
    DWORD code = 0;
    // Asked before the process has ended, GetExitCodeProcess would report STILL_ACTIVE. The cast
    // turns an exit code of 0xFFFFFFFF into -1, the value of failed_run_status here.
    if (WaitForSingleObject(child.process, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(child.process, &code) != 0)
      outcome.status = static_cast<int>(code);
    CloseHandle(child.process);
  }
  return outcome;
}

bool wait_for_file(const std::string& path) {
  const std::wstring wide = widen(path);
  // 6000 tries, 10 ms apart, make up the minute.
  for (int i = 0; i < 6000; ++i) {
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

Child hold_open(const std::string& path, const ScratchDir& marks, bool writing) {
  std::vector<std::string> argv{TABMIX_HOLD_FILE, path, marks / "ready", marks / "release"};
  // The option goes right after the program, ahead of the path and the two marks.
  if (writing) argv.insert(argv.begin() + 1, "--write");
  const Child holder = start(argv, {});
  // The holder is returned even when this fails, so the caller can still end it and pass it to
  // finish(), which waits without a limit.
  EXPECT_TRUE(wait_for_file(marks / "ready")) << "the file is not held";
  return holder;
}
