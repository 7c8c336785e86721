#include "windows_names.h"

#include <cerrno>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(WindowsNames, RefusesWhatWindowsWouldReadAsAnotherNameOrADevice) {
  const struct {
    std::string path;
    bool refused;
  } cases[] = {
      // Names Windows keeps as they are, Unicode ones included.
      {"bw_x", false},
      {"bw_", false},
      {"bw_\xce\xb1", false},                    // Greek alpha
      {"bw_\xe8\xa1\xa8", false},                // CJK
      {"bw_\xf0\x9f\x98\x80", false},            // an emoji, a surrogate pair in UTF-16
      {"bw_x\xef\xbc\x8f\xef\xbc\x8ey", false},  // full-width solidus and full stop
      {"bw_d/x.h", false},
      {"bw_d/.x", false},
      {"bw_d/ x", false},
      {"bw_d/x\x7f", false},
      // Directories, resolved as on POSIX systems; and empty components.
      {"bw_x/../y", false},
      {"bw_d/./x", false},
      {"bw_d\\..\\x", false},
      {"bw_d//x", false},
      {"bw_d/", false},
      // Trailing dots and spaces, which Windows trims, in any component.
      {"bw_x.", true},
      {"bw_x ", true},
      {"bw_x...", true},
      {"bw_x. ", true},
      {"bw_d./x", true},
      {"bw_d\\x ", true},
      {"bw_d/.../x", true},
      // Devices, in any case, with or without extensions, in any component but the first,
      // which begins with bw_.
      {"bw_d/CON", true},
      {"bw_d/con", true},
      {"bw_d\\Aux.txt", true},
      {"bw_d/aux.tar.gz", true},
      {"bw_d/NUL/x", true},
      {"bw_d/prn", true},
      {"bw_d/CON .txt", true},
      {"bw_d/COM0", true},
      {"bw_d/com1", true},
      {"bw_d/COM9.h", true},
      {"bw_d/lpt1", true},
      {"bw_d/LPT9", true},
      {"bw_d/COM\xc2\xb9", true},    // superscript one
      {"bw_d/lpt\xc2\xb2", true},    // superscript two
      {"bw_d/LPT\xc2\xb3.x", true},  // superscript three
      {"bw_d/CONIN$", true},
      {"bw_d/conout$.txt", true},
      {"bw_CON", false},
      {"bw_d/CONSOLE", false},
      {"bw_d/COM10", false},
      {"bw_d/COM", false},
      {"bw_d/LPTx", false},
      {"bw_d/COM\xc2\xb4", false},  // an acute accent, no digit
      {"bw_d/xNUL", false},
      {"bw_d/NUL_", false},
      {"bw_d/x.CON", false},
      {"bw_d/CONIN", false},
      // Colons: drive letters and alternate data streams.
      {"bw_x:s", true},
      {"bw_x:", true},
      {"bw_d/c:x", true},
      // Characters no Windows file name may hold.
      {"bw_x<", true},
      {"bw_x>", true},
      {"bw_x\"", true},
      {"bw_x|", true},
      {"bw_x?", true},
      {"bw_x*", true},
      {"bw_x\x01", true},
      {"bw_x\ty", true},
      {"bw_d/\x1f", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_refused_windows_path(c.path), c.refused) << c.path;
}

// Stands for the file system: names ending in "file" are files, those ending in "missing"
// are missing, anything else is a directory. Records what it was asked.
std::vector<std::wstring> asked;
int fake_directory_error(const wchar_t* path) {
  const std::wstring text = path;
  asked.push_back(text);
  const auto ends_with = [&](const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  return ends_with(L"file") ? ENOTDIR : ends_with(L"missing") ? ENOENT : 0;
}

TEST(WindowsNames, FullFormHasThePrefixThatTakesNamesAsTheyAreAndResolvesDotsAsPosix) {
  const struct {
    std::wstring cwd, name;
    int error;
    std::wstring full;  // the directory up to its last backslash, then the name
    std::vector<std::wstring> asked;
  } cases[] = {
      {L"C:\\work", L"bw_x", 0, L"\\\\?\\C:\\work\\bw_x", {}},
      {L"C:\\", L"bw_x", 0, L"\\\\?\\C:\\bw_x", {}},
      {L"c:\\work\\", L"bw_d/x", 0, L"\\\\?\\c:\\work\\bw_d\\x", {L"\\\\?\\c:\\work\\bw_d"}},
      {L"\\\\srv\\share\\d", L"bw_x", 0, L"\\\\?\\UNC\\srv\\share\\d\\bw_x", {}},
      {L"\\\\?\\C:\\long", L"bw_x", 0, L"\\\\?\\C:\\long\\bw_x", {}},
      {L"\\\\?\\unc\\srv\\share", L"bw_x", 0, L"\\\\?\\unc\\srv\\share\\bw_x", {}},
      // "." and "..", and repeated separators.
      {L"C:\\a\\b",
       L"bw_d/./e\\\\x",
       0,
       L"\\\\?\\C:\\a\\b\\bw_d\\e\\x",
       {L"\\\\?\\C:\\a\\b\\bw_d", L"\\\\?\\C:\\a\\b\\bw_d\\e"}},
      {L"C:\\a\\b", L"bw_d/../../y", 0, L"\\\\?\\C:\\a\\y", {L"\\\\?\\C:\\a\\b\\bw_d"}},
      {L"C:\\a", L"bw_d\\..\\..\\..\\y", 0, L"\\\\?\\C:\\y", {L"\\\\?\\C:\\a\\bw_d"}},
      {L"\\\\srv\\share",
       L"bw_d/../../y",
       0,
       L"\\\\?\\UNC\\srv\\share\\y",
       {L"\\\\?\\UNC\\srv\\share\\bw_d"}},
      // Every directory on the way must be one, before ".." as elsewhere.
      {L"C:\\a", L"bw_missing/../y", ENOENT, L"", {L"\\\\?\\C:\\a\\bw_missing"}},
      {L"C:\\a", L"bw_file/./y", ENOTDIR, L"", {L"\\\\?\\C:\\a\\bw_file"}},
      {L"C:\\a", L"bw_file/x", ENOTDIR, L"", {L"\\\\?\\C:\\a\\bw_file"}},
      {L"C:\\a",
       L"bw_d/missing/x",
       ENOENT,
       L"",
       {L"\\\\?\\C:\\a\\bw_d", L"\\\\?\\C:\\a\\bw_d\\missing"}},
  };
  for (const auto& c : cases) {
    const std::string what(c.name.begin(), c.name.end());
    std::wstring out(full_windows_path_extra + c.cwd.size() + 1 + c.name.size() + 1, L'#');
    std::size_t dir_size = 0;
    asked.clear();
    EXPECT_EQ(make_full_windows_path(c.cwd.c_str(), c.name.c_str(), fake_directory_error,
                                     out.data(), &dir_size),
              c.error)
        << what;
    EXPECT_EQ(asked, c.asked) << what;
    if (c.error != 0) continue;
    const std::size_t size = out.find(L'\0');
    EXPECT_EQ(out.substr(0, size), c.full) << what;
    EXPECT_EQ(dir_size, c.full.rfind(L'\\') + 1) << what;
  }
}

}  // namespace
