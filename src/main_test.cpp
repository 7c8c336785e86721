// The program as its users run it: a process in a scratch directory.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bw_level.h"
#include "bw_source.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const char usage[] = "tabmix level(1-10) name\n";

TEST(CommandLine, PrintsTheUsageLineAloneWithFewerThanTwoArguments) {
  for (const Names& args : {Names{}, Names{"10"}, Names{"x"}}) {
    ScratchDir dir;
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usage);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.names(), Names{});
  }
}

TEST(CommandLine, WritesTheTableAndItsTrace) {
  for (const Names& args : {Names{"10", "x"}, Names{"10", "x", "extra", "-1"}}) {
    ScratchDir dir;
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected("trace_10"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.names(), Names{"bw_x"});
    EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));
  }
}

TEST(CommandLine, AnswersHelpAndVersionAsTheFirstArgumentWithoutWritingAFile) {
  const std::string version = std::string("tabmix ") + TABMIX_VERSION + "\n";
  for (const Names& args : {Names{"--help"}, Names{"-h"}, Names{"--help", "x"}, Names{"-h", "x"},
                            Names{"--help", "10", "x"}, Names{"--version"}, Names{"--version", "x"},
                            Names{"--version", "10", "x"}}) {
    const std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
    ScratchDir dir;
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 0) << shown;
    if (args[0] == "--version") {
      EXPECT_EQ(run.out, version) << shown;
    } else {
      // The help begins with the usage line and names the options and the manual.
      EXPECT_EQ(run.out.rfind(usage, 0), 0U) << shown << ": " << run.out;
      for (const char* part : {"-h, --help", "--version", "man tabmix"})
        EXPECT_NE(run.out.find(part), std::string::npos) << shown << ": " << part;
    }
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_EQ(dir.names(), Names{}) << shown;
  }
}

TEST(CommandLine, WarnsWhenTheLevelTextIsNotAllDigitsAndRunsAsTheLevelItReads) {
  const struct {
    const char* text;
    int level;  // as atoi reads the text
    bool warns;
  } cases[] = {
      {"abc", 0, true},
      {"", 0, true},
      {"+", 0, true},
      {"12abc", 12, true},
      {"-5x", -5, true},
      {" 7 ", 7, true},
      {"--helpx", 0, true},
      {"-h5", 0, true},
      {" +7", 7, false},
      {"-1", -1, false},
      {"2147483647", 2147483647, false},
      {"-2147483648", -2147483647 - 1, false},
  };
  for (const auto& c : cases) {
    ScratchDir plain_dir, dir;
    const std::string level = std::to_string(c.level);
    const Outcome plain = run_tabmix({level, "t"}, plain_dir.path());
    const Outcome run = run_tabmix({c.text, "t"}, dir.path());
    EXPECT_EQ(run.status, 0) << '"' << c.text << '"';
    EXPECT_EQ(run.out, plain.out) << '"' << c.text << '"';
    EXPECT_EQ(run.err, c.warns ? "tabmix: warning: level \"" + std::string(c.text) + "\" read as " +
                                     level + "\n"
                               : "")
        << '"' << c.text << '"';
    EXPECT_EQ(dir.names(), Names{"bw_t"}) << '"' << c.text << '"';
    EXPECT_EQ(read_file(dir / "bw_t"), table_for(c.level, "t")) << '"' << c.text << '"';
  }
}

TEST(CommandLine, RefusesALevelOutsideThe32BitRangeBeforeAnythingElse) {
  for (const char* text : {"2147483648", "-2147483649", " +99999999999999999999999999x"}) {
    ScratchDir dir;
    write_file(dir / "bw_x", "old");
    const Outcome run = run_tabmix({text, "x"}, dir.path());
    EXPECT_EQ(run.status, 1) << text;
    EXPECT_EQ(run.out, "") << text;
    EXPECT_EQ(run.err, std::string("tabmix: level out of range: ") + text + "\n");
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << text;
    EXPECT_EQ(read_file(dir / "bw_x"), "old") << text;
  }
}

TEST(OutputFile, ReplacesWhateverHadTheNameCompletely) {
  ScratchDir dir;
  write_file(dir / "bw_x", std::string(5000, '#'));

  EXPECT_EQ(run_tabmix({"10", "x"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));
  EXPECT_EQ(run_tabmix({"3", "x"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), table_for(3, "x"));
  EXPECT_EQ(dir.names(), Names{"bw_x"});
}

TEST(OutputFile, IsWrittenWholeWhenStandardOutputIsClosed) {
  ScratchDir dir;
  ChildSetup closed{dir.path()};
  closed.close_stdout = true;
  EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, closed).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));
}

TEST(OutputFile, TakesTheNameVerbatim) {
  const struct {
    std::string name;
    std::string file;  // relative to the directory; a slash leads into bw_d
  } cases[] = {
      {"", "bw_"},
      {"d/x", "bw_d/x"},
      {"a b-c.h", "bw_a b-c.h"},
      {std::string(124, 'n'), "bw_" + std::string(124, 'n')},
      {std::string(125, 'n'), "bw_" + std::string(125, 'n')},
      {std::string(252, 'n'), "bw_" + std::string(252, 'n')},  // a 255-byte file name
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    fs::create_directory(dir / "bw_d");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(read_file(dir / c.file), table_for(10, c.name)) << c.name;
    EXPECT_EQ(fs::directory_entry(dir / c.file).is_regular_file(), true) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bw_d"), fs::directory_iterator()),
              c.file == "bw_d/x" ? 1 : 0)
        << c.name;
  }
}

TEST(OutputFile, WarnsWhenTheArrayNameIsNoCIdentifier) {
  const struct {
    const char* name;
    const char* err;
  } cases[] = {
      {"x", ""},
      {"tab_1", ""},
      {"", ""},
      {"a-b", "tabmix: warning: bw_a-b is not a valid C identifier\n"},
      {"x.h", "tabmix: warning: bw_x.h is not a valid C identifier\n"},
      {"d/x", "tabmix: warning: bw_d/x is not a valid C identifier\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    fs::create_directory(dir / "bw_d");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(read_file(dir / (std::string("bw_") + c.name)), table_for(10, c.name)) << c.name;
  }
}

TEST(OutputFailure, LeavesTheDirectoryAsItWas) {
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"missing/x", "No such file or directory"},
      {"dir", "Is a directory"},
      {"dir/", "Is a directory"},
      {"dir/.", "Is a directory"},
      {"dir/..", "Is a directory"},
      {"dir//", "Is a directory"},
      {"file/x", "Not a directory"},
      {std::string(253, 'n'), "File name too long"},  // a 256-byte file name
      {"dir/" + std::string(300, 'n'), "File name too long"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    fs::create_directory(dir / "bw_dir");
    write_file(dir / "bw_file", "old");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    expect_write_failure(run, c.name, c.reason.c_str());
    EXPECT_EQ(dir.names(), (Names{"bw_dir", "bw_file"})) << c.name;
    EXPECT_TRUE(fs::is_empty(dir / "bw_dir")) << c.name;
    EXPECT_EQ(read_file(dir / "bw_file"), "old") << c.name;
  }
}

TEST(OutputFile, ConcurrentRunsLeaveOneCompleteTable) {
  ScratchDir dir;
  std::vector<Child> children;
  for (int level = 1; level <= 12; ++level)
    children.push_back(start({TABMIX_BINARY, std::to_string(level), "x"}, {dir.path()}));
  for (const Child& child : children) EXPECT_EQ(finish(child).status, 0);

  EXPECT_EQ(dir.names(), Names{"bw_x"});
  const std::string table = read_file(dir / "bw_x");
  bool complete = false;
  for (int level = 1; level <= 12; ++level) complete |= table == table_for(level, "x");
  EXPECT_TRUE(complete) << table;
}

}  // namespace
