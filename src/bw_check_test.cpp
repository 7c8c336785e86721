// --check's comparison of a file with what a run would write: the cause that it names where
// one is plain, and the command that its messages of a difference end with. The files are
// in a scratch directory, made current for each comparison.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bw_c_source.h"
#include "bw_level.h"
#include "bw_source.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Makes a directory current for its lifetime.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : before_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path before_;
};

// How a comparison ended: its status and what it printed on standard error.
struct Checked {
  int status;
  std::string err;
};

// Compares bw_x in dir with the level's table, its messages ending with update.
Checked check_table(const ScratchDir& dir, int level, std::string_view update) {
  const InDirectory in(dir.path());
  bw_derive_level(level);
  testing::internal::CaptureStderr();
  const int status = bw_check_source("x", level, update);
  return {status, testing::internal::GetCapturedStderr()};
}

// text with each LF as CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? "\r\n" : std::string(1, c);
  return out;
}

// text without its last n characters.
std::string cut(const std::string& text, std::size_t n) { return text.substr(0, text.size() - n); }

TEST(CheckFile, NamesTheFormOfALevelsFileAndTheLevel) {
  const std::string table_5 = table_for(5, "x");
  const std::string table_7 = table_for(7, "x");
  std::string stray_cr = table_5;
  stray_cr.insert(stray_cr.find("\n\t", stray_cr.find("\n\t") + 1) + 2, "\r");  // on line 4
  const struct {
    std::string file;
    const char* err;  // after "tabmix: bw_x "
  } cases[] = {
      {with_crlf(table_5), "holds the level 5 table with CR LF line ends"},
      {cut(table_5, 1), "holds the level 5 table without the newline at its end"},
      {cut(with_crlf(table_5), 2),
       "holds the level 5 table with CR LF line ends and without the newline at its end"},
      {table_5 + "int x;\n", "holds the level 5 table and more after it, from line 25"},
      {with_crlf(table_5) + "\r\n",
       "holds the level 5 table with CR LF line ends and more after "
       "it, from line 25"},
      {table_7, "holds the level 7 table, not level 5"},
      {with_crlf(table_7), "holds the level 7 table with CR LF line ends, not level 5"},
      {cut(table_7, 1), "holds the level 7 table without the newline at its end, not level 5"},
      {stray_cr, "differs from the level 5 table at line 4"},
      {"", "differs from the level 5 table at line 1"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_file(dir / "bw_x", c.file);
    const Checked checked = check_table(dir, 5, "tabmix 5 x");
    EXPECT_EQ(checked.status, 3) << c.err;
    EXPECT_EQ(checked.err, std::string("tabmix: bw_x ") + c.err + "; to update, run: tabmix 5 x\n");
  }
}

TEST(CheckFile, EndsAMessageOfADifferenceWithTheCommandThatUpdatesTheFile) {
  // Only a difference, which the command mends: not a file that cannot be compared.
  const struct {
    const char* what;
    int status;
    const char* err;  // before the command, when there is one
    bool mends;
  } cases[] = {
      {"current", 0, "", false},
      {"stale", 3, "tabmix: bw_x holds the level 7 table, not level 5", true},
      {"missing", 3, "tabmix: bw_x is missing", true},
      {"a directory", -1, "tabmix: bw_x is not a regular file", false},
  };
  for (const char* update : {"tabmix -q -C 'a b' 5 x", ""}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", update '" + update + "'");
      ScratchDir dir;
      const std::string what = c.what;
      if (what == "current") write_file(dir / "bw_x", table_for(5, "x"));
      if (what == "stale") write_file(dir / "bw_x", table_for(7, "x"));
      if (what == "a directory") fs::create_directory(dir / "bw_x");
      const Checked checked = check_table(dir, 5, update);
      EXPECT_EQ(checked.status, c.status);
      const std::string command =
          c.mends && *update != '\0' ? std::string("; to update, run: ") + update : "";
      EXPECT_EQ(checked.err, c.status == 0 ? "" : c.err + command + "\n");
    }
  }
}

TEST(CheckFile, NamesTheFormOfEitherFileOfThePair) {
  // A header with many includes has as many lines more, each of which CR LF makes a byte
  // longer.
  std::vector<std::string> headers(100);
  std::vector<char*> includes(headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    headers[i] = "h" + std::to_string(i) + ".h";
    includes[i] = headers[i].data();
  }
  CSource source;
  source.name = "app";
  source.level = 7;
  source.includes = includes.data();
  source.include_count = static_cast<int>(includes.size());
  source.update = "tabmix --c-source 7 app";
  bw_derive_level(7);
  const std::string header = c_header_of(source);
  const std::string definition = c_definition_of(source);
  const struct {
    std::string header, definition;
    const char* err;
  } cases[] = {
      {header, with_crlf(definition), "bw_app.c holds the level 7 table with CR LF line ends"},
      {with_crlf(header), definition, "bw_app.h holds the level 7 header with CR LF line ends"},
      {header + "\n", definition,
       "bw_app.h holds the level 7 header and more after it, from "
       "line 125"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_file(dir / "bw_app.h", c.header);
    write_file(dir / "bw_app.c", c.definition);
    const InDirectory in(dir.path());
    testing::internal::CaptureStderr();
    const int status = bw_check_c_source(source);
    EXPECT_EQ(status, 3) << c.err;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("tabmix: ") + c.err + "; to update, run: tabmix --c-source 7 app\n");
  }
}

}  // namespace
