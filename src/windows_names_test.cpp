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

// Compares as a file system that knows the case of ASCII letters alone.
bool equal_ignoring_ascii_case(std::wstring_view a, std::wstring_view b) {
  const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

TEST(WindowsNames, AnEntryFoundByAnotherNameIsAnotherFile) {
  // The name given, and the long name the file system reports for what it found.
  const struct {
    std::wstring given, reported;
    EntryName is;
  } cases[] = {
      {L"bw_x", L"bw_x", EntryName::same},
      {L"bw_L~R10", L"bw_L~R10", EntryName::same},  // a long name with a tilde
      {L"bw_X", L"bw_x", EntryName::other_case},
      {L"bw_LongTableName", L"bw_longtablename", EntryName::other_case},
      // 8.3 short names: wine's (a hash) and Windows' own (a number).
      {L"bw_L~R10", L"bw_longtablename", EntryName::other_name},
      {L"AVER~44F", L"averyverylongdirectoryname", EntryName::other_name},
      {L"bw_APP~1.C", L"bw_application.c", EntryName::other_name},
      {L"bw_x~1", L"bw_x~10", EntryName::other_name},
      {L"bw_ab", L"bw_ac", EntryName::other_name},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_entry_name(c.given, c.reported, equal_ignoring_ascii_case), c.is)
        << std::string(c.given.begin(), c.given.end());
  }
}

// Stands for the file system: names ending in "file" are files, those ending in "missing"
// are missing, anything else is a directory; a name ending in "case" is called "Case" there.
// Records what it was asked.
std::vector<std::wstring> asked;
int fake_look_up(wchar_t* path) {
  const std::wstring text = path;
  asked.push_back(text);
  const auto ends_with = [&](const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  if (ends_with(L"case")) path[text.size() - 4] = L'C';
  return ends_with(L"file") ? ENOTDIR : ends_with(L"missing") ? ENOENT : 0;
}

TEST(WindowsNames, FullFormHasThePrefixThatTakesNamesAsTheyAreAndResolvesDotsAsPosix) {
  const struct {
    std::wstring cwd, name;
    int error;
    std::wstring full;  // the directory up to its last backslash, then the name
    std::vector<std::wstring> asked;
    std::wstring named =
        {};  // name after the call, with the file system's case; as it was if empty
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
      // Directories as the file system names them, in the full form and in name.
      {L"C:\\a",
       L"bw_case/case\\x",
       0,
       L"\\\\?\\C:\\a\\bw_Case\\Case\\x",
       {L"\\\\?\\C:\\a\\bw_case", L"\\\\?\\C:\\a\\bw_Case\\case"},
       L"bw_Case/Case\\x"},
      {L"C:\\a",
       L"bw_case//../case/./x",
       0,
       L"\\\\?\\C:\\a\\Case\\x",
       {L"\\\\?\\C:\\a\\bw_case", L"\\\\?\\C:\\a\\case"},
       L"bw_Case//../Case/./x"},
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
    std::wstring name = c.name;
    EXPECT_EQ(
        make_full_windows_path(c.cwd.c_str(), name.data(), fake_look_up, out.data(), &dir_size),
        c.error)
        << what;
    EXPECT_EQ(asked, c.asked) << what;
    if (c.error != 0) continue;
    EXPECT_EQ(name, c.named.empty() ? c.name : c.named) << what;
    const std::size_t size = out.find(L'\0');
    EXPECT_EQ(out.substr(0, size), c.full) << what;
    EXPECT_EQ(dir_size, c.full.rfind(L'\\') + 1) << what;
  }
}

TEST(WindowsNames, AComponentThatStandsForADirectoryNamesNoFile) {
  const struct {
    const wchar_t* path;
    int error;
  } cases[] = {
      {L"bw_x", 0},     {L"d/bw_x", 0},   {L"d\\bw_x", 0},    {L"bw_..", 0},
      {L"", EISDIR},    {L".", EISDIR},   {L"..", EISDIR},    {L"d/", EISDIR},
      {L"d\\", EISDIR}, {L"d/.", EISDIR}, {L"d\\..", EISDIR},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refuse_directory_component(c.path), c.error) << testing::PrintToString(c.path);
}

}  // namespace
