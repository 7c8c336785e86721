// The program as its users run it on POSIX systems: file modes, permissions, signals and
// resource limits, and the table compiled by the system's C and C++ compilers.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bw_level.h"
#include "bw_tables.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(OutputFile, ReplacesASymbolicLinkAndNotWhatItPointsTo) {
  ScratchDir dir;
  fs::create_directory(dir / "elsewhere");
  write_file(dir / "elsewhere/target", "kept");
  fs::create_symlink("elsewhere/target", dir / "bw_link");

  EXPECT_EQ(run_tabmix({"10", "link"}, dir.path()).status, 0);
  EXPECT_FALSE(fs::is_symlink(dir / "bw_link"));
  EXPECT_EQ(read_file(dir / "bw_link"), table_for(10, "link"));
  EXPECT_EQ(read_file(dir / "elsewhere/target"), "kept");
  EXPECT_EQ(dir.names(), (Names{"bw_link", "elsewhere"}));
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

TEST(OutputFile, IsWrittenWholeWhenStandardOutputReachesTheSizeLimit) {
  // Standard output a file that reaches the size limit before the trace is complete; the
  // table is smaller than the limit.
  ScratchDir dir;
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

TEST(OutputFile, TakesANameThatIsNoUtf8AsItIsAndShowsItAsUtf8) {
  // The bytes name the file, as the system takes them; the messages, read as text by
  // terminals and build logs, get U+FFFD in place of what is no UTF-8, as on Windows.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"x\xff", "x\xef\xbf\xbd"},
      {"\xed\xa0\x80y", "\xef\xbf\xbdy"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    fs::create_directory(dir / "bw_d");
    const Outcome run = run_tabmix({"10", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.shown;
    EXPECT_EQ(run.err, "tabmix: warning: bw_" + c.shown + " is not a valid C identifier\n");
    EXPECT_EQ(read_file(dir / ("bw_" + c.name)), table_for(10, c.name)) << c.shown;

    const Outcome failed = run_tabmix({"10", "d/" + c.name + "/x"}, dir.path());
    expect_write_failure(failed, "d/" + c.shown + "/x", "No such file or directory");
  }
}

TEST(CommandLine, ShowsUnicodeControlsInArgumentsAsEscapes) {
  const std::string try_help = "Try 'tabmix --help' for more information.\n";
  const struct {
    Names args;
    int status;
    std::string err;
  } cases[] = {
      {{"--c-source", "5",
        "\xc2\x9b"
        "2J\xe2\x80\xaex"},
       2,
       "tabmix: --c-source: bw_\\u009b2J\\u202ex is not a C identifier\n" + try_help},
      {{"5", "\xe2\x81\xa6x"}, 0, "tabmix: warning: bw_\\u2066x is not a valid C identifier\n"},
      {{"-q", "5\xe2\x80\xa8", "x"},
       2,
       "tabmix: level \"5\\u2028\" is not an integer\n" + try_help},
      {{"-C", "\xe2\x80\xaemissing", "5", "x"},
       1,
       "tabmix: cannot change to directory \\u202emissing: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.err, c.err) << shown;
  }
}

TEST(CommandLine, ShowsANameOfManyIllFormedBytesInOneMessage) {
  // Hundreds of pieces, each ill-formed byte and each control an escape of its own.
  std::string name, shown;
  for (int i = 0; i < 60; ++i) {
    name += "\xff\x1b";
    shown += "\xef\xbf\xbd\\x1b";
  }
  ScratchDir dir;
  const Outcome run = run_tabmix({"--c-source", "5", name}, dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tabmix: --c-source: bw_" + shown +
                         " is not a C identifier\nTry 'tabmix --help' for more information.\n");
  EXPECT_EQ(dir.names(), Names{});
}

TEST(CommandLine, StopsTheOptionsAtTheFirstOperandUnderPosixlyCorrect) {
  const struct {
    Names args;
    int status;
    bool traced;
    const char* err;
  } cases[] = {
      {{"5", "x", "-q"}, 0, true, ""},  // no option: "-q" is ignored, as before options
      {{"-q", "5", "x"}, 0, false, ""},
      {{"-q", "5", "x", "-C", "d"},
       2,
       false,
       "tabmix: extra operand \"-C\"\nTry 'tabmix --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    ChildSetup setup{dir.path()};
    setup.in_child = [] { setenv("POSIXLY_CORRECT", "1", 1); };
    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Outcome run = ::run(argv, setup);
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.out.empty(), !c.traced) << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(dir.names(), c.status == 0 ? Names{"bw_x"} : Names{}) << shown;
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

TEST(OutputFailure, ReportsANameEndingInADirectoryAsTheSystemFindsWhatComesBefore) {
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"file/", "Not a directory"},
      {"file/.", "Not a directory"},
      {"missing/", "No such file or directory"},
      {"missing/..", "No such file or directory"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_file(dir / "bw_file", "old");
    expect_write_failure(run_tabmix({"10", c.name}, dir.path()), c.name, c.reason);
    EXPECT_EQ(dir.names(), Names{"bw_file"}) << c.name;
    EXPECT_EQ(read_file(dir / "bw_file"), "old") << c.name;
  }
}

// Whether a program of that name is on PATH, for a test to skip itself without it; with
// TABMIX_TESTS_NO_SKIP set, where every test must run, a missing program is also a failure.
// tests/CMakeLists.txt names the programs of each such test for tests/setup-covers.
bool on_path(const std::string& program) {
  if (run({"sh", "-c", "command -v \"$0\"", program}, {}).status == 0) return true;
  if (std::getenv("TABMIX_TESTS_NO_SKIP") != nullptr)
    ADD_FAILURE() << program << " is not installed, and TABMIX_TESTS_NO_SKIP allows no skip";
  return false;
}

// The generated file compiled into a program, as its users compile it: the program defines
// u16, includes the table and prints every entry.
TEST(GeneratedFile, CompilesAsCAndCxxUnderStrictWarnings) {
  ScratchDir dir;
  // clang is the one compiler here beyond the build's own.
  for (const char* compiler : {"clang", "clang++"})
    if (!on_path(compiler)) GTEST_SKIP() << "needs " << compiler;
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

// The first of the tools that is not on PATH, with its Debian package: "clang (clang)"; empty
// when all are there.
std::string missing_tool(const std::vector<std::pair<const char*, const char*>>& tools) {
  for (const auto& [tool, package] : tools)
    if (run({"sh", "-c", "command -v \"$0\"", tool}, {}).status != 0)
      return std::string(tool) + " (Debian package " + package + ")";
  return {};
}

// The pair of --c-source built by each compiler the users build firmware and programs
// with, in each language and standard, under its strictest warnings; the C and the C++
// reader print every entry, and the program's status says whether the level's macro agrees.
TEST(GeneratedPair, CompilesCleanlyAsCAndCxxAndReadsBack) {
  // Skipped without them, unless TABMIX_TESTS_NO_SKIP asks for every test to run.
  const std::string missing =
      missing_tool({{"gcc", "gcc"}, {"g++", "g++"}, {"clang", "clang"}, {"clang++", "clang"}});
  if (!missing.empty()) {
    if (std::getenv("TABMIX_TESTS_NO_SKIP") != nullptr) FAIL() << missing << " is not installed";
    GTEST_SKIP() << missing << " is not installed";
  }
  ScratchDir dir;
  ASSERT_EQ(run_tabmix({"-q", "--c-source", "7", "app"}, dir.path()).status, 0);
  bw_derive_level(7);
  std::string values;
  for (const u16 entry : bw_new) values += std::to_string(entry) + "\n";
  write_file(dir / "read.c",
             "#include <stdio.h>\n"
             "#include \"bw_app.h\"\n"
             "int main(void) {\n"
             "  unsigned i;\n"
             "  for (i = 0; i < BW_APP_LENGTH; ++i) printf(\"%u\\n\", (unsigned)bw_app[i]);\n"
             "  return BW_APP_LEVEL == 7 ? 0 : 1;\n"
             "}\n");
  write_file(dir / "read.cpp",
             "#include <cstdio>\n"
             "#include \"bw_app.h\"\n"
             "int main() {\n"
             "  for (unsigned i = 0; i < BW_APP_LENGTH; ++i)\n"
             "    std::printf(\"%u\\n\", static_cast<unsigned>(bw_app[i]));\n"
             "  return BW_APP_LEVEL == 7 ? 0 : 1;\n"
             "}\n");
  const std::vector<std::string> strict{"-Wall", "-Wextra", "-Wpedantic", "-Werror"};
  const std::vector<std::string> everything{"-Weverything", "-Werror"};
  const std::vector<std::string> everything_cxx{"-Weverything", "-Wno-c++98-compat",
                                                "-Wno-c++98-compat-pedantic", "-Werror"};
  const struct {
    std::vector<std::string> compile;  // bw_app.c and the reader, in one command
    std::vector<std::string> warnings;
    const char* reader;
  } builds[] = {
      {{"gcc", "-std=c99"}, strict, "read.c"},
      {{"gcc", "-std=c11"}, strict, "read.c"},
      {{"clang", "-std=c99"}, strict, "read.c"},
      {{"clang", "-std=c11"}, strict, "read.c"},
      {{"clang", "-std=c99"}, everything, "read.c"},
      {{"clang", "-std=c11"}, everything, "read.c"},
      {{"g++", "-x", "c++"}, strict, "read.cpp"},
      {{"clang++", "-x", "c++"}, everything_cxx, "read.cpp"},
  };
  for (const auto& build : builds) {
    std::vector<std::string> command = build.compile;
    command.insert(command.end(), build.warnings.begin(), build.warnings.end());
    command.insert(command.end(), {"-o", "prog", "bw_app.c", build.reader});
    const std::string what = testing::PrintToString(command);
    const Outcome compiled = run(command, {dir.path()});
    ASSERT_EQ(compiled.status, 0) << what << "\n" << compiled.err;
    const Outcome ran = run({dir / "prog"}, {dir.path()});
    EXPECT_EQ(ran.status, 0) << what;
    EXPECT_EQ(ran.out, values) << what;
  }

  // The definition compiled as C, read by C++: the header gives it C linkage.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"gcc", "-c", "-o", "app.o", "bw_app.c"},
        std::vector<std::string>{"g++", "-o", "prog", "read.cpp", "app.o"}}) {
    const Outcome compiled = run(command, {dir.path()});
    ASSERT_EQ(compiled.status, 0) << testing::PrintToString(command) << "\n" << compiled.err;
  }
  EXPECT_EQ(run({dir / "prog"}, {dir.path()}).out, values);
}

// Assembly sees the two constants, through the preprocessor, and nothing else of the header.
TEST(GeneratedPair, GivesAssemblyTheLengthAndTheLevel) {
  ScratchDir dir;
  ASSERT_EQ(run_tabmix({"-q", "--c-source", "7", "app"}, dir.path()).status, 0);
  ASSERT_EQ(run_tabmix({"-q", "--c-source", "-5", "neg"}, dir.path()).status, 0);
  write_file(dir / "constants.S",
             "#include \"bw_app.h\"\n"
             "#include \"bw_neg.h\"\n"
             ".if BW_APP_LENGTH != 84 || BW_APP_LEVEL != 7 || BW_NEG_LEVEL != -5\n"
             ".error \"wrong constants\"\n"
             ".endif\n"
             "\t.data\n"
             "\t.long BW_APP_LENGTH, BW_NEG_LEVEL\n");
  const Outcome assembled = run({"cc", "-c", "-o", "constants.o", "constants.S"}, {dir.path()});
  EXPECT_EQ(assembled.status, 0) << assembled.err;
  EXPECT_EQ(assembled.err, "");
}

// Under the MSVC ABI a C++ name is decorated unless it has C linkage: the C++ file's
// reference must be the very symbol that the C definition gives.
TEST(GeneratedPair, LinksAcrossTheMsvcAbi) {
  const std::string missing =
      missing_tool({{"clang", "clang"}, {"clang++", "clang"}, {"llvm-nm-14", "llvm-14"}});
  if (!missing.empty()) {
    if (std::getenv("TABMIX_TESTS_NO_SKIP") != nullptr) FAIL() << missing << " is not installed";
    GTEST_SKIP() << missing << " is not installed";
  }
  ScratchDir dir;
  ASSERT_EQ(run_tabmix({"-q", "--c-source", "7", "app"}, dir.path()).status, 0);
  write_file(dir / "use.cpp",
             "#include \"bw_app.h\"\n"
             "unsigned first();\n"
             "unsigned first() { return bw_app[0]; }\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"clang++", "--target=x86_64-pc-windows-msvc", "-ffreestanding",
                                 "-c", "-o", "use.obj", "use.cpp"},
        std::vector<std::string>{"clang", "--target=x86_64-pc-windows-msvc", "-ffreestanding", "-c",
                                 "-o", "app.obj", "bw_app.c"}}) {
    const Outcome compiled = run(command, {dir.path()});
    ASSERT_EQ(compiled.status, 0) << testing::PrintToString(command) << "\n" << compiled.err;
  }
  const Outcome used = run({"llvm-nm-14", "--undefined-only", "use.obj"}, {dir.path()});
  const Outcome defined = run({"llvm-nm-14", "--defined-only", "app.obj"}, {dir.path()});
  // Each line is "<address> <type> <name>", without the address for undefined symbols.
  EXPECT_EQ(used.out.substr(used.out.find_first_not_of(' ')), "U bw_app\n");
  EXPECT_NE(defined.out.find(" R bw_app\n"), std::string::npos) << defined.out;
}

}  // namespace
