// The arguments as tabmix reads them on Windows: from the command line in UTF-16, whatever
// the ANSI code page could show.

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs tabmix with the arguments of the wide command line in dir, standard error to the
// file err; returns its exit status.
DWORD run_with_command_line(const std::wstring& arguments, const std::string& dir,
                            const std::string& err) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE error = CreateFileW(widen(err).c_str(), GENERIC_WRITE, 0, &inherit, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(error, INVALID_HANDLE_VALUE) << "cannot create " << err;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + widen(TABMIX_BINARY) + L"\" " + arguments;
  DWORD status = 0xffffffff;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     widen(dir).c_str(), &startup, &process) == 0) {
    ADD_FAILURE() << "CreateProcessW: error " << GetLastError();
  } else {
    (void)WaitForSingleObject(process.hProcess, INFINITE);
    (void)GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(error);
  return status;
}

TEST(Arguments, HalfASurrogatePairNamesNoFile) {
  // Such a name cannot be spelt in UTF-8; it must not turn into a replacement character
  // either, which would name another file.
  const struct {
    std::wstring name;
    std::string shown;  // how the messages show it: U+FFFD for each half
  } cases[] = {
      {L"x\xd800", "x\xef\xbf\xbd"},
      {L"\xdc00y", "\xef\xbf\xbdy"},
      {L"\xde00\xd83d", "\xef\xbf\xbd\xef\xbf\xbd"},  // a pair in the wrong order
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ScratchDir out;
    EXPECT_EQ(static_cast<int>(run_with_command_line(L"10 " + c.name, dir.path(), out / "err")),
              -1);
    EXPECT_EQ(read_file(out / "err"),
              "tabmix: warning: bw_" + c.shown + " is not a valid C identifier\n" +
                  "tabmix: cannot write bw_" + c.shown + ": Illegal byte sequence\n")
        << c.shown;
    EXPECT_EQ(dir.names(), std::vector<std::string>{}) << c.shown;
  }
}

TEST(Arguments, HalfASurrogatePairNamesNoDirectoryToEnter) {
  // As a directory of -C, such a name must not turn into the directory that a replacement
  // character names, here beside it: the run ends before the trace, entering none, for the
  // bytes that the argument has in UTF-8 are no UTF-8. (Converted without that check,
  // Windows would put U+FFFD in and enter the other directory; wine gives the half back,
  // which names no directory, so that under wine the reason tells.)
  const struct {
    std::wstring dir;
    std::wstring other;  // the directory with U+FFFD in place of each half
    std::string shown;
  } cases[] = {
      {L"d\xd800", L"d\xfffd", "d\xef\xbf\xbd"},
      {L"\xdc00", L"\xfffd", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ScratchDir out;
    const std::wstring other = widen(dir.path()) + L"\\" + c.other;
    ASSERT_NE(CreateDirectoryW(other.c_str(), nullptr), 0) << c.shown;
    EXPECT_EQ(run_with_command_line(L"-C " + c.dir + L" 10 x", dir.path(), out / "err"), 1U)
        << c.shown;
    EXPECT_EQ(read_file(out / "err"),
              "tabmix: cannot change to directory " + c.shown + ": Illegal byte sequence\n")
        << c.shown;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((other + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << c.shown;
    int entries = 0;
    do {
      if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
        ++entries;
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    EXPECT_EQ(entries, 0) << c.shown << ": a file was written in the other directory";
  }
}

TEST(Arguments, WildcardsStayAsGiven) {
  // Beside files that they match, as a C runtime would expand them into: a level of 10 and
  // the name zz would replace bw_zz without a word. As given, the level reads as 1 and the
  // name is refused, since Windows names hold neither character.
  const struct {
    std::wstring level, name;
    std::string err;
  } cases[] = {
      {L"1*", L"z*",
       "tabmix: warning: level \"1*\" read as 1\n"
       "tabmix: warning: bw_z* is not a valid C identifier\n"
       "tabmix: cannot write bw_z*: Invalid argument\n"},
      {L"1?", L"z?",
       "tabmix: warning: level \"1?\" read as 1\n"
       "tabmix: warning: bw_z? is not a valid C identifier\n"
       "tabmix: cannot write bw_z?: Invalid argument\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ScratchDir out;
    for (const char* name : {"10", "zz", "bw_zz"}) write_file(dir / name, "old");
    EXPECT_EQ(
        static_cast<int>(run_with_command_line(c.level + L" " + c.name, dir.path(), out / "err")),
        -1);
    EXPECT_EQ(read_file(out / "err"), c.err);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"10", "bw_zz", "zz"}));
    EXPECT_EQ(read_file(dir / "bw_zz"), "old");
  }
}

}  // namespace
