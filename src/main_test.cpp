// The program as its users run it: a process in a scratch directory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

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

TEST(CommandLine, ConvertsTheLevelTextAsAtoiDoes) {
  const struct {
    const char* text;
    const char* first_trace_line;  // pair 0 moves by 28 per level from 60
  } cases[] = {
      {"abc", "60 = 343(764), 60(4399) => 4369"},
      {"12abc", "396 = 343(764), 60(4399) => 661"},
      {" +7", "256 = 343(764), 60(4399) => 1024"},
      {"-1", "32 = 343(764), 60(4399) => 8192"},
      {"2147483647", "32 = 343(764), 60(4399) => 8192"},
      {"-2147483648", "60 = 343(764), 60(4399) => 4369"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const Outcome run = run_tabmix({c.text, "t"}, dir.path());
    EXPECT_EQ(run.status, 0) << c.text;
    EXPECT_EQ(first_line(run.out), c.first_trace_line) << c.text;
    EXPECT_EQ(run.err, "") << c.text;
    EXPECT_EQ(dir.names(), Names{"bw_t"}) << c.text;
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
  fs::create_directory(dir / "elsewhere");
  write_file(dir / "elsewhere/target", "kept");
  fs::create_symlink("elsewhere/target", dir / "bw_link");

  EXPECT_EQ(run_tabmix({"10", "x"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));
  EXPECT_EQ(run_tabmix({"3", "x"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), table_for(3, "x"));

  // A symbolic link of that name is replaced by the table; what it pointed to stays.
  EXPECT_EQ(run_tabmix({"10", "link"}, dir.path()).status, 0);
  EXPECT_FALSE(fs::is_symlink(dir / "bw_link"));
  EXPECT_EQ(read_file(dir / "bw_link"), table_for(10, "link"));
  EXPECT_EQ(read_file(dir / "elsewhere/target"), "kept");
  EXPECT_EQ(dir.names(), (Names{"bw_link", "bw_x", "elsewhere"}));
}

TEST(OutputFile, GetsThePermissionsOfANewFileWhereNoneWasBefore) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    ScratchDir dir;
    ChildSetup setup{dir.path()};
    setup.in_child = [mask] { umask(mask); };
    EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, setup).status, 0);
    struct stat st {};
    ASSERT_EQ(stat((dir / "bw_x").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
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

TEST(OutputFile, IsWrittenWholeWhenStandardOutputFails) {
  ScratchDir dir;
  ChildSetup closed{dir.path()};
  closed.close_stdout = true;
  EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, closed).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));

  // Standard output a file that reaches the size limit before the trace is complete; the
  // table is smaller than the limit.
  ChildSetup limited{dir.path()};
  limited.in_child = [out = dir / "trace"] {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const rlimit rl{1000, 1000};
    if (fd < 0 || dup2(fd, 1) < 0 || setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(126);
  };
  const Outcome run_limited = run({TABMIX_BINARY, "5", "y"}, limited);
  EXPECT_EQ(run_limited.status, 0);
  EXPECT_EQ(run_limited.err, "");
  EXPECT_EQ(read_file(dir / "bw_y"), table_for(5, "y"));
  EXPECT_EQ(read_file(dir / "trace").size(), 1000U);
}

TEST(CommandLine, IgnoresAPipeWhoseReaderHasGone) {
  const struct {
    Names args;
    int stream;  // the one that is a pipe without a reader
    int status;
  } cases[] = {
      {{}, 1, 0},                     // the usage line
      {{"10", "x"}, 1, 0},            // the trace
      {{"99999999999", "x"}, 2, 1},   // the range message
      {{"10", "missing/x"}, 2, 255},  // a write failure
      {{"10", "missing/x"}, 1, 255},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ChildSetup setup{dir.path()};
    setup.in_child = [stream = c.stream] {
      int fds[2];
      if (pipe(fds) != 0 || dup2(fds[1], stream) < 0) _exit(126);
      close(fds[0]);
    };
    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(argv, setup).status, c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(dir.names(), c.status == 0 && !c.args.empty() ? Names{"bw_x"} : Names{})
        << testing::PrintToString(c.args);
  }
}

TEST(OutputFailure, LeavesTheDirectoryAsItWas) {
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"missing/x", "No such file or directory"},
      {"dir", "Is a directory"},
      {"dir/", "Is a directory"},
      {"dir/.", "Is a directory"},
      {"dir/..", "Is a directory"},
      {"dir//", "Is a directory"},
      {"file/x", "Not a directory"},
      {std::string(253, 'n'), "File name too long"},
      {"dir/" + std::string(300, 'n'), "File name too long"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    fs::create_directory(dir / "bw_dir");
    write_file(dir / "bw_file", "old");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    expect_write_failure(run, c.name, c.reason);
    EXPECT_EQ(dir.names(), (Names{"bw_dir", "bw_file"})) << c.name;
    EXPECT_TRUE(fs::is_empty(dir / "bw_dir")) << c.name;
    EXPECT_EQ(read_file(dir / "bw_file"), "old") << c.name;
  }
}

TEST(OutputFailure, KeepsTheOldTableWhenAWriteFails) {
  // Under a file size limit the new table (735 bytes) cannot be written whole.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{734}}) {
    ScratchDir dir;
    const std::string old = table_for(3, "x");
    write_file(dir / "bw_x", old);
    ChildSetup setup{dir.path()};
    setup.in_child = [limit] {
      const rlimit rl{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(126);
    };
    const Outcome run = ::run({TABMIX_BINARY, "10", "x"}, setup);
    expect_write_failure(run, "x", "File too large");
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << limit;
    EXPECT_EQ(read_file(dir / "bw_x"), old) << limit;
  }
}

TEST(OutputFailure, ReportsADirectoryTheUserMayNotWrite) {
  ScratchDir bin;
  ScratchDir dir;
  write_file(dir / "bw_x", "old");
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const Outcome run = ::run(unprivileged_tabmix(bin, {"10", "x"}), {dir.path()});
  expect_write_failure(run, "x", "Permission denied");
  EXPECT_EQ(dir.names(), Names{"bw_x"});
  EXPECT_EQ(read_file(dir / "bw_x"), "old");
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

// The generated file compiled into a program, as its users compile it: the program defines
// u16, includes the table and prints every entry.
TEST(GeneratedFile, CompilesAsCAndCxxUnderStrictWarnings) {
  ScratchDir dir;
  ASSERT_EQ(run_tabmix({"10", "x"}, dir.path()).status, 0);
  bw_derive_level(10);
  std::string values;
  for (const u16 entry : bw_new) values += std::to_string(entry) + "\n";

  const struct {
    const char* definition;
    const char* file;
  } forms[] = {
      {"typedef unsigned short u16;", "plain.c"},
      {"#define u16 static const unsigned short", "const.c"},
  };
  // The build machine's compilers run here in a cross build too, on the same text; such a
  // build also compiles it for the target, and runs that program as it runs tabmix.
  std::vector<std::vector<std::string>> compilers = {
      {"cc", "-x", "c", "-std=c99"},          {"cc", "-x", "c", "-std=c89"},
      {"c++", "-x", "c++", "-std=c++98"},     {"clang", "-x", "c", "-std=c11"},
      {"clang++", "-x", "c++", "-std=c++17"},
  };
  const std::string target_cc = TABMIX_TARGET_CC;
  if (!target_cc.empty()) compilers.push_back({target_cc, "-x", "c", "-std=c99"});
  for (const auto& form : forms) {
    write_file(dir / form.file, std::string(form.definition) +
                                    "\n#include <stdio.h>\n#include \"bw_x\"\n"
                                    "int main(void) {\n"
                                    "  unsigned i;\n"
                                    "  for (i = 0; i < sizeof bw_x / sizeof bw_x[0]; ++i)\n"
                                    "    printf(\"%u\\n\", (unsigned)bw_x[i]);\n"
                                    "  return 0;\n"
                                    "}\n");
    for (std::vector<std::string> command : compilers) {
      const std::string what = command[0] + " " + command[3] + " " + form.file;
      for (const char* arg : {"-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o", "prog"})
        command.push_back(arg);
      command.push_back(form.file);
      const Outcome compiled = run(command, {dir.path()});
      ASSERT_EQ(compiled.status, 0) << what << "\n" << compiled.err;
      const std::vector<std::string> prog{dir / "prog"};
      const Outcome ran = run(command[0] == target_cc ? target_command(prog) : prog, {dir.path()});
      EXPECT_EQ(ran.status, 0) << what;
      EXPECT_EQ(ran.out, values) << what;
    }
  }
}

}  // namespace
