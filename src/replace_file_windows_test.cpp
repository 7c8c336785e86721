// Replacing the table on Windows, seen from outside: what the new table keeps of the old
// one's attributes, both separators in names, and a table that another process holds open.

#include <windows.h>

#include <string>
#include <vector>

#include "bw_source.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

using Names = std::vector<std::string>;

constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD attributes_of(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Waits for a temporary file of tabmix's to appear in dir, a minute at most: the run is then
// waiting for the table to be let go. Tells whether one did.
bool wait_for_temporary_file(const std::string& dir) {
  for (int i = 0; i < 12000; ++i) {
    for (const std::string& name : ScratchDir::names_in(dir))
      if (name.compare(0, 8, ".tabmix.") == 0) return true;
    Sleep(5);
  }
  return false;
}

void end(const Child& child) {
  (void)TerminateProcess(static_cast<HANDLE>(child.process), 0);
  (void)finish(child);
}

TEST(Replacement, RefusesAReadOnlyTable) {
  ScratchDir dir;
  write_file(dir / "bw_x", "old");
  ASSERT_NE(SetFileAttributesA((dir / "bw_x").c_str(), FILE_ATTRIBUTE_READONLY), 0);

  expect_write_failure(run_tabmix({"10", "x"}, dir.path()), "x", "Permission denied");
  EXPECT_EQ(dir.names(), Names{"bw_x"});
  EXPECT_EQ(read_file(dir / "bw_x"), "old");
  EXPECT_NE(attributes_of(dir / "bw_x") & FILE_ATTRIBUTE_READONLY, 0U);
}

TEST(Replacement, KeepsTheAttributesOfTheOldTable) {
  // Not the not-indexed attribute too: wine keeps it for no file.
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
        DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    ScratchDir dir;
    write_file(dir / "bw_x", "old");
    ASSERT_NE(SetFileAttributesA((dir / "bw_x").c_str(), attributes), 0);
    ASSERT_EQ(attributes_of(dir / "bw_x") & kept_attributes, attributes & kept_attributes)
        << "the file system keeps no attributes";

    EXPECT_EQ(run_tabmix({"10", "x"}, dir.path()).status, 0) << attributes;
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x")) << attributes;
    EXPECT_EQ(attributes_of(dir / "bw_x") & kept_attributes, attributes & kept_attributes)
        << attributes;
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << attributes;
  }
}

TEST(Names, BothSlashesSeparateDirectories) {
  const struct {
    std::string name;
    std::string dir;  // where the table goes, as the file x
  } cases[] = {
      {"d\\x", "bw_d"},
      {"d/x", "bw_d"},
      {"d\\e/x", "bw_d/e"},
      {"d/e\\x", "bw_d/e"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_NE(CreateDirectoryA((dir / "bw_d").c_str(), nullptr), 0);
    ASSERT_NE(CreateDirectoryA((dir / "bw_d/e").c_str(), nullptr), 0);
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, "tabmix: warning: bw_" + c.name + " is not a valid C identifier\n");
    // The array keeps the name as it was given; the temporary file was beside the table.
    EXPECT_EQ(read_file(dir / c.dir + "/x"), table_for(10, c.name)) << c.name;
    EXPECT_EQ(dir.names(), Names{"bw_d"}) << c.name;
    EXPECT_EQ(ScratchDir::names_in(dir / c.dir), c.dir == "bw_d" ? (Names{"e", "x"}) : Names{"x"})
        << c.name;
  }
}

TEST(Names, FailuresThroughABackslashAreTheSameAsThroughASlash) {
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"missing\\x", "No such file or directory"},
      {"file\\x", "Not a directory"},
      {"dir\\", "Is a directory"},
      {"dir\\..", "Is a directory"},
      // A name ending in a directory is refused before the system looks for what comes before.
      {"file\\", "Is a directory"},
      {"missing\\.", "Is a directory"},
      // Windows itself takes ".." off a name before it looks anything up: "bw_missing\.." is
      // the directory the run is in, whatever "bw_missing" would have been.
      {"missing\\..", "Is a directory"},
      {"missing/..", "Is a directory"},
      {"file\\..", "Is a directory"},
      {"file/..", "Is a directory"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_NE(CreateDirectoryA((dir / "bw_dir").c_str(), nullptr), 0);
    write_file(dir / "bw_file", "old");
    expect_write_failure(run_tabmix({"10", c.name}, dir.path()), c.name, c.reason);
    EXPECT_EQ(dir.names(), (Names{"bw_dir", "bw_file"})) << c.name;
    EXPECT_EQ(ScratchDir::names_in(dir / "bw_dir"), Names{}) << c.name;
  }
}

// The 8.3 short name that the file system gave the entry at path, or its own name where it
// gave none.
std::string short_name_of(const std::string& path) {
  char short_path[MAX_PATH];
  const DWORD size = GetShortPathNameA(path.c_str(), short_path, sizeof short_path);
  EXPECT_GT(size, 0U) << path;
  const std::string full(short_path, size < sizeof short_path ? size : 0);
  return full.substr(full.find_last_of("/\\") + 1);
}

TEST(Names, AShortNameIsRefusedAsAnotherFilesOrDirectorys) {
  // The file system finds an entry by its 8.3 alias too, in the \\?\ form as well: an alias of
  // a file or of a directory on the way would replace what was not named.
  ScratchDir dir;
  const std::string long_dir = "averyverylongdirectoryname";
  ASSERT_NE(CreateDirectoryA((dir / "bw_d").c_str(), nullptr), 0);
  ASSERT_NE(CreateDirectoryA((dir / "bw_d/" + long_dir).c_str(), nullptr), 0);
  write_file(dir / "bw_longtablename", "old");
  write_file(dir / "bw_d/" + long_dir + "/x", "old");
  const std::string file_alias = short_name_of(dir / "bw_longtablename");
  const std::string dir_alias = short_name_of(dir / "bw_d/" + long_dir);
  ASSERT_NE(file_alias, "bw_longtablename") << "the file system makes no short names";
  ASSERT_EQ(file_alias.substr(0, 3), "BW_") << file_alias;

  for (const std::string& name : {file_alias.substr(3), "d/" + dir_alias + "/x",
                                  "d/" + dir_alias + "/new", "d/" + dir_alias + "/../y"}) {
    expect_write_failure(run_tabmix({"10", name}, dir.path()), name,
                         "Another name of an existing file or directory");
    EXPECT_EQ(dir.names(), (Names{"bw_d", "bw_longtablename"})) << name;
    EXPECT_EQ(ScratchDir::names_in(dir / "bw_d"), Names{long_dir}) << name;
    EXPECT_EQ(ScratchDir::names_in(dir / "bw_d/" + long_dir), Names{"x"}) << name;
    EXPECT_EQ(read_file(dir / "bw_longtablename"), "old") << name;
    EXPECT_EQ(read_file(dir / "bw_d/" + long_dir + "/x"), "old") << name;
  }
  // A name with a tilde that is no entry's alias is a name like any other.
  const std::string other = file_alias.substr(3, file_alias.size() - 4) + "9";
  EXPECT_EQ(run_tabmix({"10", other}, dir.path()).status, 0) << other;
  EXPECT_EQ(read_file(dir / "bw_" + other), table_for(10, other)) << other;
  EXPECT_EQ(read_file(dir / "bw_longtablename"), "old");
}

TEST(Names, ReplacingAFileNamedInAnotherCaseWarnsAndKeepsItsName) {
  // Windows names are case-insensitive: the file is replaced, and keeps the name the file
  // system has for it; the array is named as given.
  const struct {
    std::string existing, name;
    std::string warning;  // empty for none
  } cases[] = {
      {"bw_X", "x", "replacing bw_X, named bw_x"},
      {"bw_TaBle", "tAbLE", "replacing bw_TaBle, named bw_tAbLE"},
      {"bw_D/x", "d/x", "replacing bw_D/x, named bw_d/x"},
      {"bw_D/X", "d\\x", "replacing bw_D\\X, named bw_d\\x"},
      {"bw_D/x", "D/./x", ""},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_NE(CreateDirectoryA((dir / "bw_D").c_str(), nullptr), 0);
    write_file(dir / c.existing, "old");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.name;
    std::string err = bw_is_identifier(c.name)
                          ? ""
                          : "tabmix: warning: bw_" + c.name + " is not a valid C identifier\n";
    if (!c.warning.empty()) err += "tabmix: warning: " + c.warning + "\n";
    EXPECT_EQ(run.err, err) << c.name;
    const std::string file = c.existing.substr(c.existing.find_last_of('/') + 1);
    const std::string in = c.existing.find('/') == std::string::npos ? dir.path() : dir / "bw_D";
    EXPECT_EQ(ScratchDir::names_in(in),
              (in == dir.path() && file != "bw_D" ? Names{"bw_D", file} : Names{file}))
        << c.name;
    EXPECT_EQ(read_file((in + "/").append(file)), table_for(10, c.name)) << c.name;
  }
}

TEST(Replacement, WaitsForATableThatAnotherProcessHoldsOpen) {
  // Let go while tabmix waits, the table is replaced; held for longer than it waits, the run
  // fails with the old table in place and no temporary file left.
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go);
    ScratchDir dir;
    ScratchDir marks;
    const std::string old = table_for(3, "x");
    write_file(dir / "bw_x", old);
    const Child holder = hold_open(dir / "bw_x", marks);

    const Child tabmix = start({TABMIX_BINARY, "10", "x"}, {dir.path()});
    if (let_go) {
      EXPECT_TRUE(wait_for_temporary_file(dir.path())) << "no temporary file seen";
      write_file(marks / "release", "");
    }
    const Outcome run = finish(tabmix);
    if (let_go) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
      EXPECT_EQ(finish(holder).status, 0);
    } else {
      expect_write_failure(run, "x", "Permission denied");
      EXPECT_EQ(read_file(dir / "bw_x"), old);
      end(holder);
    }
    EXPECT_EQ(dir.names(), Names{"bw_x"});
  }
}

TEST(Replacement, ARunKilledWhileItWaitsLeavesNoTemporaryFile) {
  ScratchDir dir;
  ScratchDir marks;
  ASSERT_NE(CreateDirectoryA((dir / "bw_d").c_str(), nullptr), 0);
  write_file(dir / "bw_d/x", "old");
  const Child holder = hold_open(dir / "bw_d/x", marks);

  // Killed once its temporary file, beside the table, waits for the table to be let go.
  const Child run = start({TABMIX_BINARY, "10", "d\\x"}, {dir.path()});
  EXPECT_TRUE(wait_for_temporary_file(dir / "bw_d")) << "no temporary file seen in bw_d";
  ASSERT_NE(TerminateProcess(static_cast<HANDLE>(run.process), 9), 0);
  EXPECT_EQ(finish(run).status, 9);
  end(holder);

  EXPECT_EQ(dir.names(), Names{"bw_d"});
  EXPECT_EQ(ScratchDir::names_in(dir / "bw_d"), Names{"x"});
  EXPECT_EQ(read_file(dir / "bw_d/x"), "old");
}

}  // namespace
