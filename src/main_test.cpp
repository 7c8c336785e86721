// The program as its users run it: a process in a scratch directory.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bw_c_source.h"
#include "bw_level.h"
#include "bw_source.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Compared with standard output in two ways: as the whole of it when a run has fewer than two
// arguments, and as its first line when help is asked for. A change of the usage line in the
// program has to be repeated here.
const char usage[] = "tabmix level(1-10) name\n";
// The line after every usage error.
const std::string try_help = "Try 'tabmix --help' for more information.\n";

// A lone operand without an option is not an error: the run prints the usage line to standard
// output and ends with status 0. RefusesAWrongCommandLineWithStatus2BeforeAnythingElse holds the
// contrast, where {"10", "-q"} is as short on operands but has an option, and so ends with status
// 2.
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

// Both rows expect identical results, so without an option the operands after the name are
// ignored, even "-1", which begins like an option. With an option the same surplus is refused as
// an extra operand.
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

// The first argument alone decides here: {"--help", "10", "x"} would be a complete command line
// without it, yet the run must write no bw_x.
TEST(CommandLine, AnswersHelpAndVersionAsTheFirstArgumentWithoutWritingAFile) {
  const std::string version = std::string("tabmix ") + TABMIX_VERSION + "\n";
  for (const Names& args : {Names{"--help"}, Names{"-h"}, Names{"--help", "x"}, Names{"-h", "x"},
                            Names{"--help", "10", "x"}, Names{"--version"}, Names{"--version", "x"},
                            Names{"--version", "10", "x"}}) {
    // Holds at most the first two arguments and serves only the failure messages, so "--help 10 x"
    // appears there as "--help 10".
    const std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
    ScratchDir dir;
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 0) << shown;
    if (args[0] == "--version") {
      EXPECT_EQ(run.out, version) << shown;
    } else {
      // The help begins with the usage line and names the options and the manual.
      EXPECT_EQ(run.out.rfind(usage, 0), 0U) << shown << ": " << run.out;
      // Looks for fragments rather than the whole text, so the help can be reworded as long as
      // these three stay in it.
      for (const char* part : {"-h, --help", "--version", "man tabmix"})
        EXPECT_NE(run.out.find(part), std::string::npos) << shown << ": " << part;
    }
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_EQ(dir.names(), Names{}) << shown;
  }
}

// Runs the program twice for each text, once with the text itself and once with the plain decimal
// form of the level it should read as. Equal traces show that the warning is the sole difference
// between the two runs.
TEST(CommandLine, WarnsWhenTheLevelTextIsNotAllDigitsAndRunsAsTheLevelItReads) {
  // A leading blank and a sign pass without a warning, as in " +7", but a trailing blank does not,
  // as in " 7 ", nor does text with no digit, as in "+". The lowest level is spelled -2147483647 -
  // 1 because 2147483648 does not fit a 32-bit int, so -2147483648 would be an expression of a
  // wider type.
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
      {"-", 0, true},
      {" +7", 7, false},
      {"-1", -1, false},
      {"2147483647", 2147483647, false},
      {"-2147483648", -2147483647 - 1, false},
  };
  for (const auto& c : cases) {
    // The two runs write the same file name, so they need separate directories; in a shared one
    // the second would replace the first's bw_t and the check of the content could not tell them
    // apart.
    ScratchDir plain_dir, dir;
    const std::string level = std::to_string(c.level);
    const Outcome plain = run_tabmix({level, "t"}, plain_dir.path());
    const Outcome run = run_tabmix({c.text, "t"}, dir.path());
    EXPECT_EQ(run.status, 0) << '"' << c.text << '"';
    EXPECT_EQ(run.out, plain.out) << '"' << c.text << '"';
    // The message quotes the text as typed and then the level in decimal: "12abc" gives level
    // "12abc" read as 12.
    EXPECT_EQ(run.err, c.warns ? "tabmix: warning: level \"" + std::string(c.text) + "\" read as " +
                                     level + "\n"
                               : "")
        << '"' << c.text << '"';
    EXPECT_EQ(dir.names(), Names{"bw_t"}) << '"' << c.text << '"';
    EXPECT_EQ(read_file(dir / "bw_t"), table_for(c.level, "t")) << '"' << c.text << '"';
  }
}

// The trace that a run at level prints.
std::string trace_for(int level) {
  // The level has to be derived first, since bw_format_trace is given only a buffer and takes the
  // level from what this call leaves behind. That happens in the test process and does not touch
  // the child runs.
  bw_derive_level(level);
  std::string trace(bw_trace_max, '\0');
  // The string starts at the full bw_trace_max characters as room to write into, and the returned
  // length then cuts off the unused zeros, which would otherwise make every comparison with a
  // run's output fail.
  trace.resize(bw_format_trace(trace.data()));
  return trace;
}

// Pins the behaviour of command lines that have no option: a level that starts with a minus sign,
// a lone "-" and surplus operands must keep their old meaning and not be taken for options. {"-5",
// "x"} is level -5, and {"10", "-5"} writes bw_-5.
TEST(CommandLine, GivesEarlierCommandLinesWithoutOptionsTheSameOutputs) {
  const struct {
    Names args;
    int level;         // what the run derives
    const char* file;  // what it writes
    bool warns;        // about the level text
  } cases[] = {
      {{"7", "app"}, 7, "bw_app", false},
      {{"-5", "x"}, -5, "bw_x", false},
      {{"+3", "x"}, 3, "bw_x", false},
      {{" 7", "x"}, 7, "bw_x", false},
      {{"-", "x"}, 0, "bw_x", true},
      {{"-5x", "x"}, -5, "bw_x", true},
      {{"abc", "x"}, 0, "bw_x", true},
      {{"", "x"}, 0, "bw_x", true},
      {{"10", "x", "y", "-5", "+", ""}, 10, "bw_x", false},
      {{"10", "-"}, 10, "bw_-", false},
      {{"10", "-5"}, 10, "bw_-5", false},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_EQ(run.out, trace_for(c.level)) << shown;
    // Cuts the three characters of "bw_" to get back the name operand, so "bw_app" gives "app" and
    // "bw_-5" gives "-5".
    const std::string name = std::string(c.file).substr(3);
    // Built up in the order in which the program prints: the warning about the level text comes
    // before the one about the name. It stays empty when neither applies.
    std::string err;
    if (c.warns)
      err =
          "tabmix: warning: level \"" + c.args[0] + "\" read as " + std::to_string(c.level) + "\n";
    if (!bw_is_identifier(name))
      err += "tabmix: warning: bw_" + name + " is not a valid C identifier\n";
    EXPECT_EQ(run.err, err) << shown;
    EXPECT_EQ(dir.names(), Names{c.file}) << shown;
    EXPECT_EQ(read_file(dir / c.file), table_for(c.level, name)) << shown;
  }
}

// Usage errors end with status 2 and two lines on standard error. Options are judged before the
// level: {"99999999999", "x", "--foo"} reports the unknown option, not the level out of range,
// which would end with status 1.
TEST(CommandLine, RefusesAWrongCommandLineWithStatus2BeforeAnythingElse) {
  // In a group of short options the message names the letter at fault, so "-q5" is reported as -5.
  // A long option may be shortened while it stays unambiguous; "--c" fits both --check and
  // --c-source and is refused. Once there is an option the level must be an integer throughout,
  // which also catches swapped operands such as {"--c-source", "app", "7"}.
  const struct {
    Names args;
    const char* err;  // the first line; the second tells of --help
  } cases[] = {
      {{"-x", "10", "x"}, "tabmix: -x: unknown option\n"},
      {{"--foo", "10", "x"}, "tabmix: --foo: unknown option\n"},
      {{"-q5", "10", "x"}, "tabmix: -5: unknown option\n"},
      {{"-q-", "10", "x"}, "tabmix: -: unknown option\n"},
      {{"--=x", "10", "x"}, "tabmix: --=x: unknown option\n"},
      {{"--c", "10", "x"}, "tabmix: --c: ambiguous option; could be --check or --c-source\n"},
      {{"--quiet=1", "10", "x"}, "tabmix: --quiet: takes no value\n"},
      {{"-C"}, "tabmix: -C: needs a value\n"},
      {{"99999999999", "x", "--foo"}, "tabmix: --foo: unknown option\n"},
      // A command line with an option does what it says or nothing.
      {{"-q"}, "tabmix: missing level and name\n"},
      {{"--check"}, "tabmix: missing level and name\n"},
      {{"--check", "-C", "src", "--c-source", "app"}, "tabmix: missing name after \"app\"\n"},
      {{"10", "-q"}, "tabmix: missing name after \"10\"\n"},
      {{"--", "10"}, "tabmix: missing name after \"10\"\n"},
      {{"--check", "-C", "src", "--c-source", "", "app"}, "tabmix: level \"\" is not an integer\n"},
      {{"--c-source", "app", "7"}, "tabmix: level \"app\" is not an integer\n"},
      {{"--check", "7x", "x"}, "tabmix: level \"7x\" is not an integer\n"},
      {{"-q", "7", "x", "y"}, "tabmix: extra operand \"y\"\n"},
      {{"abc", "-C"}, "tabmix: -C: needs a value\n"},
      {{"-C", "", "10", "x"}, "tabmix: -C: empty value\n"},
      {{"--directory=", "10", "x"}, "tabmix: --directory: empty value\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    // Many of the rows name x, so this is the file a run would replace if it went ahead in spite
    // of the error. Its unchanged content below shows that the refusal came before any writing.
    write_file(dir / "bw_x", "old");
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, c.err + try_help) << shown;
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << shown;
    EXPECT_EQ(read_file(dir / "bw_x"), "old") << shown;
  }
}

// Operands keep their order wherever the options stand among them. After "--" nothing is an option
// any more, so {"-q", "7", "--", "-C"} takes "-C" as the name and writes bw_-C.
TEST(CommandLine, TakesOptionsBeforeBetweenAndAfterTheOperands) {
  const struct {
    Names args;
    bool traced;
    // Compared as a vector, so the order counts: the names must be listed as dir.names() returns
    // them, with bw_app.c before bw_app.h.
    Names files;
    int status;
    const char* err;
  } cases[] = {
      {{"-q", "7", "app", "--c-source"}, false, {"bw_app.c", "bw_app.h"}, 0, ""},
      {{"7", "-q", "app"}, false, {"bw_app"}, 0, ""},
      {{"7", "app", "-q"}, false, {"bw_app"}, 0, ""},
      {{"7", "app", "--check"},
       false,
       {},
       3,
       "tabmix: bw_app is missing; to update, run: tabmix 7 app\n"},
      {{"-q", "7", "--", "-C"},
       false,
       {"bw_-C"},
       0,
       "tabmix: warning: bw_-C is not a valid C identifier\n"},
      {{"-q", "--", "5", "-x"},
       false,
       {"bw_-x"},
       0,
       "tabmix: warning: bw_-x is not a valid C identifier\n"},
      {{"--", "7", "app"}, true, {"bw_app"}, 0, ""},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << shown;
    // The level is fixed at 7 here, so a row with traced set must use level 7. The row with level
    // 5 fits because -q leaves it without a trace.
    EXPECT_EQ(run.out, c.traced ? trace_for(7) : "") << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(dir.names(), c.files) << shown;
  }
}

TEST(CommandLine, ShowsControlCharactersInEveryArgumentAsEscapes) {
  // Each message one line that moves no cursor, whatever the arguments hold (the C1 and
  // bidirectional controls, which the tests' own command lines spell only on POSIX systems,
  // in main_posix_test.cpp).
  const struct {
    // The last row tries to pass off text after a line break as a second message of the program.
    // The break must come out as the two characters \n, which keeps it all in one line.
    Names args;
    int status;
    std::string err;  // all of it, or with a status of 1 the line up to the reason
  } cases[] = {
      {{"--c-source", "5", "\x1b]0;owned\a\x1b[2K\rx"},
       2,
       "tabmix: --c-source: bw_\\x1b]0;owned\\a\\x1b[2K\\rx is not a C identifier\n" + try_help},
      {{"5\x1b[2K", "x"}, 0, "tabmix: warning: level \"5\\x1b[2K\" read as 5\n"},
      {{"-q", "5\n", "x"}, 2, "tabmix: level \"5\\n\" is not an integer\n" + try_help},
      {{"-q", "5\x7f", "x"}, 2, "tabmix: level \"5\\x7f\" is not an integer\n" + try_help},
      {{"-q", "5", "x", "\t\v\f"}, 2, "tabmix: extra operand \"\\t\\v\\f\"\n" + try_help},
      {{"--\x1b[31mred", "5", "x"}, 2, "tabmix: --\\x1b[31mred: unknown option\n" + try_help},
      {{"-q\a", "5", "x"}, 2, "tabmix: -\\a: unknown option\n" + try_help},
      {{"-C", "missing\ntabmix: bw_app.c holds the level 7 table, not level 5", "5", "x"},
       1,
       "tabmix: cannot change to directory missing\\ntabmix: bw_app.c holds the level 7 table, "
       "not level 5: "},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << shown;
    // Just the part before the system's reason can be compared, because the wording of that reason
    // differs between platforms.
    if (c.status == 1) {
      // The reason is the system's: no such directory, or on Windows no such name.
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << shown;
      // The first line break found must also be the last character, which proves that the message
      // is a single line whatever the reason says.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, c.err) << shown;
    }
    // Takes the second argument as the name, so a row with status 0 must have the form {level,
    // name}. For {"5\x1b[2K", "x"} it gives bw_x; the other rows must leave the directory empty.
    EXPECT_EQ(dir.names(), c.status == 0 ? Names{"bw_" + c.args[1]} : Names{}) << shown;
  }
}

// Quiet applies to the trace on standard output alone; the warning still goes to standard error
// and the table is still written.
TEST(CommandLine, QuietPrintsNoTraceButTheWarnings) {
  ScratchDir dir;
  const Outcome run = run_tabmix({"-q", "0", "a-b"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tabmix: warning: bw_a-b is not a valid C identifier\n");
  EXPECT_EQ(read_file(dir / "bw_a-b"), table_for(0, "a-b"));
}

// The directory options apply before the name is used, one after another, so "-C out -C sub" ends
// in out/sub and a later ".." steps back out again.
TEST(Directory, TakesTheNameRelativeToIt) {
  const struct {
    Names options;
    const char* name;
    const char* file;  // in the scratch directory
  } cases[] = {
      {{"-C", "out"}, "x", "out/bw_x"},
      {{"-Cout/sub"}, "x", "out/sub/bw_x"},
      {{"--directory=out"}, "sub/x", "out/bw_sub/x"},
      {{"--directory", "out/sub/.."}, "x", "out/bw_x"},
      {{"-C", "."}, "x", "bw_x"},
      // Each from the one before, as make, tar and git take theirs.
      {{"-C", "out", "-C", "sub"}, "x", "out/sub/bw_x"},
      {{"-Cout", "--directory=sub", "-C", ".."}, "x", "out/bw_x"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.options);
    ScratchDir dir;
    fs::create_directories(dir / "out/sub");
    // Needed for the name "sub/x": the prefix goes before the whole name, which makes it bw_sub/x,
    // so the directory that must exist is out/bw_sub and not out/sub.
    fs::create_directories(dir / "out/bw_sub");
    Names args = c.options;
    args.insert(args.end(), {"10", c.name});
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_EQ(run.out, expected("trace_10")) << shown;
    EXPECT_EQ(read_file(dir / c.file), table_for(10, c.name)) << shown;
  }
  // An absolute directory, alone or after another.
  for (const Names& options : {Names{"-C", ""}, Names{"-C", ".", "-C", ""}}) {
    ScratchDir dir, elsewhere;
    Names args = options;
    // The empty last option in the list is a placeholder, filled here because the path of the
    // second scratch directory is known only once it exists. After "-C ." the absolute path still
    // leads there, and the starting directory must stay empty.
    args.back() = elsewhere.path();
    args.insert(args.end(), {"10", "x"});
    EXPECT_EQ(run_tabmix(args, dir.path()).status, 0) << testing::PrintToString(options);
    EXPECT_EQ(dir.names(), Names{});
    EXPECT_EQ(elsewhere.names(), Names{"bw_x"});
  }
}

// The message names the option value that failed, not a path joined from several. With {"-C",
// "missing", "-C", "sub"} the run stops at "missing", although a directory sub does exist beside
// it.
TEST(Directory, ThatCannotBeUsedIsNamedAndNothingIsWritten) {
  const struct {
    Names options;
    std::string named;
    std::string reason;
  } cases[] = {
      {{"-C", "missing"}, "missing", "No such file or directory"},
      {{"-C", "file"}, "file", "Not a directory"},
      {{"-C", "sub", "-C", "missing"}, "missing", "No such file or directory"},
      {{"-C", "missing", "-C", "sub"}, "missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.options);
    ScratchDir dir;
    write_file(dir / "file", "old");
    fs::create_directory(dir / "sub");
    Names args = c.options;
    args.insert(args.end(), {"10", "x"});
    const Outcome run = run_tabmix(args, dir.path());
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, "tabmix: cannot change to directory " + c.named + ": " + c.reason + "\n")
        << shown;
    // The extra parentheses are required: the preprocessor does not treat braces as grouping, so
    // the comma inside them would split the macro's arguments.
    EXPECT_EQ(dir.names(), (Names{"file", "sub"})) << shown;
    EXPECT_TRUE(fs::is_empty(dir / "sub")) << shown;
    EXPECT_EQ(read_file(dir / "file"), "old") << shown;
  }
}

// Runs the same level and name into the starting directory and into out. Both must give the same
// pair, byte for byte, so the directory leaves no mark in the generated text.
TEST(CSource, WritesTheHeaderAndTheDefinitionInsteadOfTheTable) {
  const struct {
    Names args;
    const char* dir;  // where the pair goes
    bool traced;
  } cases[] = {
      {{"--c-source", "7", "app"}, ".", true},
      {{"-q", "-C", "out", "--c-source", "7", "app"}, "out", false},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    fs::create_directory(dir / "out");
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_EQ(run.out, c.traced ? trace_for(7) : "") << shown;
    EXPECT_EQ(run.err, "") << shown;
    const std::string out = dir / c.dir;
    const Names pair{"bw_app.c", "bw_app.h"};
    const Names all{"bw_app.c", "bw_app.h", "out"};
    // With -C the scratch directory shows out alone and the pair is looked for inside it. Without
    // -C the pair stands next to out, hence the list of three names.
    if (std::string(c.dir) == "out") {
      EXPECT_EQ(dir.names(), Names{"out"}) << shown;
      EXPECT_EQ(ScratchDir::names_in(out), pair) << shown;
    } else {
      EXPECT_EQ(dir.names(), all) << shown;
    }
    EXPECT_EQ(read_file(out + "/bw_app.h"), expected("bw_app_7.h")) << shown;
    EXPECT_EQ(read_file(out + "/bw_app.c"), expected("bw_app_7.c")) << shown;
  }
}

// The name is judged before the range of the level: {"--c-source", "99999999999", "x.h"} ends with
// status 2 and the message about the identifier. An element type that is a lone line break counts
// as empty, while a line break inside a type is refused as a control character. A shortened option
// is named as typed, as with "--inc".
TEST(CSource, RefusesANameThatIsNoCIdentifierAndItsOptionsWithoutIt) {
  const struct {
    Names args;
    const char* err;
  } cases[] = {
      {{"--c-source", "7", "a-b"}, "tabmix: --c-source: bw_a-b is not a C identifier\n"},
      {{"--c-source", "7", "d/x"}, "tabmix: --c-source: bw_d/x is not a C identifier\n"},
      {{"--c-source", "99999999999", "x.h"}, "tabmix: --c-source: bw_x.h is not a C identifier\n"},
      {{"--element-type=int", "7", "app"}, "tabmix: --element-type: needs --c-source\n"},
      {{"--include", "a.h", "7", "app"}, "tabmix: --include: needs --c-source\n"},
      // Values that would not make C, or more C than a type or a header.
      {{"--c-source", "--element-type=", "7", "app"}, "tabmix: --element-type: empty value\n"},
      {{"--c-source", "--element-type=\n", "7", "app"}, "tabmix: --element-type: empty value\n"},
      {{"--c-source", "--element-type", "int\n#define x", "7", "app"},
       "tabmix: --element-type: a type cannot hold a control character\n"},
      {{"--c-source", "--element-type=int; int y", "7", "app"},
       "tabmix: --element-type: a type cannot hold ';'\n"},
      {{"--c-source", "--element-type=int //", "7", "app"},
       "tabmix: --element-type: a type cannot hold a comment\n"},
      {{"--c-source", "--include=", "7", "app"}, "tabmix: --include: empty value\n"},
      {{"--c-source", "--include=stddef.h>\n#define uint16_t unsigned char\n#include <stddef.h",
        "7", "app"},
       "tabmix: --include: a header name cannot hold a control character\n"},
      {{"--c-source", "--include=<a.h", "7", "app"},
       "tabmix: --include: a header name in <> must end with '>'\n"},
      {{"--c-source", "--inc", "\"a\"b.h\"", "7", "app"},
       "tabmix: --inc: a header name cannot hold '\"'\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    // Gives the name "d/x" a directory to go to, so that its refusal comes from the slash in the
    // name and not from a missing bw_d.
    fs::create_directory(dir / "bw_d");
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, c.err + try_help) << shown;
    EXPECT_EQ(dir.names(), Names{"bw_d"}) << shown;
    EXPECT_TRUE(fs::is_empty(dir / "bw_d")) << shown;
  }
}

// C++ reserves names that contain two underscores in a row. "_x" makes bw__x, which does. "x_" and
// the empty name must warn as well, though bw_x_ and bw_ hold no such pair, because the check
// covers the other names in the header too.
TEST(CSource, WarnsOfNamesThatCxxReservesAndWritesThePairAllTheSame) {
  const struct {
    const char* name;
    bool warns;
  } cases[] = {
      {"x", false}, {"a_b", false}, {"X9", false},  {"", true},
      {"_x", true}, {"x_", true},   {"a__b", true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const Outcome run = run_tabmix({"-q", "--c-source", "7", c.name}, dir.path());
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, c.warns ? "tabmix: warning: the names of bw_" + std::string(c.name) +
                                     ".h hold \"__\", which C++ reserves\n"
                               : "")
        << c.name;
    EXPECT_EQ(dir.names().size(), 2U) << c.name;
  }
}

TEST(CSource, ReplacesNeitherFileWhenEitherCannotBeWritten) {
  // Both files are written in full before either takes its place: a directory in the way
  // of either one stops the run with the old pair as it was, the header's before the
  // definition is written at all.
  const struct {
    const char* directory;  // in the way
    const char* old;        // the other file of the pair, which stays
    const char* err;
  } cases[] = {
      {"bw_app.h", "bw_app.c", "tabmix: cannot write bw_app.h: Is a directory\n"},
      {"bw_app.c", "bw_app.h", "tabmix: cannot write bw_app.c: Is a directory\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    // Puts a directory where one file of the pair belongs, which cannot be replaced by a file, and
    // an old file where the other belongs. The list of names further down then has to be just
    // these two, with no partly written file left beside them.
    fs::create_directory(dir / c.directory);
    write_file(dir / c.old, "old");
    const Outcome run = run_tabmix({"-q", "--c-source", "7", "app"}, dir.path());
    EXPECT_EQ(run.status, failed_run_status) << c.directory;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"})) << c.directory;
    EXPECT_EQ(read_file(dir / c.old), "old") << c.directory;
    EXPECT_TRUE(fs::is_empty(dir / c.directory)) << c.directory;
  }
}

// The header and the definition that --c-source writes for level and name.
std::string header_for(int level, const std::string& name) {
  CSource source;
  source.name = name;
  source.level = level;
  return c_header_of(source);
}
std::string definition_for(int level, const std::string& name) {
  CSource source;
  source.name = name;
  source.level = level;
  // Must come before c_definition_of, because the definition carries the table of the derived
  // level. header_for has no such step, as it makes no table.
  bw_derive_level(level);
  return c_definition_of(source);
}

// Runs --check against files prepared in the scratch directory. Status 0 means current and silent;
// status 3 means stale or missing, with one line that says what differs and which command would
// update it. Neither outcome may change a file.
TEST(Check, TellsACurrentFileFromAStaleOneAndTouchesNothing) {
  std::string changed = table_for(5, "x");
  // Damages one character and leaves the length and the line breaks alone. The inner search finds
  // the first row of values at or after offset 30, the + 1 steps past its line break, and the
  // outer search finds the first "0x" in that row, whose 0 becomes X.
  changed[changed.find("0x", changed.find("\n\t0x", 30) + 1)] = 'X';  // on line 4
  std::string changed_header = header_for(7, "app");
  changed_header.insert(changed_header.find("#include <stdint.h>\n") + 20, "#include <a.h>\n");
  const struct {
    std::vector<std::pair<std::string, std::string>> files;  // in the scratch directory
    Names args;
    int status;
    const char* err;
  } cases[] = {
      {{{"bw_x", table_for(5, "x")}}, {"--check", "5", "x"}, 0, ""},
      {{{"bw_x", table_for(-3, "x")}}, {"--check", "-3", "x"}, 0, ""},
      {{{"bw_x", table_for(7, "x")}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x holds the level 7 table, not level 5; to update, run: tabmix 5 x\n"},
      {{{"bw_x", table_for(-3, "x")}},
       {"--check", "7", "x"},
       3,
       "tabmix: bw_x holds the level -3 table, not level 7; to update, run: tabmix 7 x\n"},
      {{{"bw_x", table_for(7, "x")}}, {"--check", "65543", "x"}, 0, ""},  // the same table
      {{{"bw_x", changed}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x differs from the level 5 table at line 4; to update, run: tabmix 5 x\n"},
      {{{"bw_x", table_for(5, "y")}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x differs from the level 5 table at line 1; to update, run: tabmix 5 x\n"},
      {{{"bw_x", table_for(5, "x").substr(0, 100)}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x differs from the level 5 table at line 5; to update, run: tabmix 5 x\n"},
      {{{"bw_x", table_for(5, "x") + "\n"}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x holds the level 5 table and more after it, from line 25; to update, run: "
       "tabmix 5 x\n"},
      {{}, {"--check", "5", "x"}, 3, "tabmix: bw_x is missing; to update, run: tabmix 5 x\n"},
      {{{"bw_y", table_for(5, "y")}},
       {"--check", "5", "x"},
       3,
       "tabmix: bw_x is missing; to update, run: tabmix 5 x\n"},
      {{{"out/bw_x", table_for(5, "x")}}, {"-C", "out", "--check", "5", "x"}, 0, ""},
      // The pair, its definition first.
      {{{"bw_app.c", definition_for(7, "app")}, {"bw_app.h", header_for(7, "app")}},
       {"--c-source", "--check", "7", "app"},
       0,
       ""},
      {{{"bw_app.c", definition_for(5, "app")}, {"bw_app.h", header_for(5, "app")}},
       {"--c-source", "--check", "7", "app"},
       3,
       "tabmix: bw_app.c holds the level 5 table, not level 7; to update, run: tabmix --c-source 7 "
       "app\n"},
      {{{"bw_app.c", definition_for(7, "app")}, {"bw_app.h", header_for(-5, "app")}},
       {"--c-source", "--check", "7", "app"},
       3,
       "tabmix: bw_app.h holds the level -5 header, not level 7; to update, run: tabmix --c-source "
       "7 app\n"},
      {{{"bw_app.c", definition_for(7, "app")}, {"bw_app.h", changed_header}},
       {"--c-source", "--check", "7", "app"},
       3,
       "tabmix: bw_app.h differs from the level 7 header at line 11; to update, run: tabmix "
       "--c-source 7 app\n"},
      {{{"bw_app.c", definition_for(7, "app")}, {"bw_app.h", changed_header}},
       {"--c-source", "--include=a.h", "--check", "7", "app"},
       0,
       ""},
      {{{"bw_app.c", definition_for(7, "app")}, {"bw_app.h", header_for(7, "app")}},
       {"--c-source", "--element-type=const unsigned short", "--check", "7", "app"},
       3,
       "tabmix: bw_app.c differs from the level 7 table at line 4; to update, run: tabmix "
       "--c-source '--element-type=const unsigned short' 7 app\n"},
      {{{"bw_app.c", definition_for(7, "app")}},
       {"--c-source", "--check", "7", "app"},
       3,
       "tabmix: bw_app.h is missing; to update, run: tabmix --c-source 7 app\n"},
      {{{"bw_app.h", header_for(7, "app")}},
       {"--c-source", "--check", "7", "app"},
       3,
       "tabmix: bw_app.c is missing; to update, run: tabmix --c-source 7 app\n"},
      {{{"bw_x", table_for(5, "x")}},
       {"--c-source", "--check", "5", "x"},
       3,
       "tabmix: bw_x.c is missing; to update, run: tabmix --c-source 5 x\n"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.args);
    ScratchDir dir;
    fs::create_directory(dir / "out");
    // Each file a day old, so that a run that touched it would show.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<fs::file_time_type> times;
    for (const auto& [name, content] : c.files) {
      write_file(dir / name, content);
      fs::last_write_time(dir / name, old);
      // Read back instead of reusing old, because a file system may store times more coarsely than
      // the clock gives them, and the comparison after the run is exact.
      times.push_back(fs::last_write_time(dir / name));
    }
    const Names before = dir.names();
    const Outcome run = run_tabmix(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(dir.names(), before) << shown;
    // The row that starts with -C keeps its table in out and is exempt; for the others out must
    // stay empty.
    EXPECT_TRUE(fs::is_empty(dir / "out") || c.args[0] == "-C") << shown;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      const std::string& name = c.files[i].first;
      EXPECT_EQ(read_file(dir / name), c.files[i].second) << shown << name;
      EXPECT_EQ(fs::last_write_time(dir / name), times[i]) << shown << name;
    }
  }
}

// Something that exists under the name but is no regular file is a failed run, not a stale file,
// so the status differs from the 3 that a missing bw_x gives.
TEST(Check, ReportsAFileItCannotReadAsAnError) {
  ScratchDir dir;
  fs::create_directory(dir / "bw_x");
  const Outcome run = run_tabmix({"--check", "5", "x"}, dir.path());
  EXPECT_EQ(run.status, failed_run_status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tabmix: bw_x is not a regular file\n");
}

// The bounds are those of a signed 32-bit integer, and the first two texts lie one step outside
// them. The third is out of range and also has a stray x at its end: the range error must come
// alone, without the warning about the text, and repeat the argument with its leading blank.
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
  // Stands in the way as foreign content. The comparison with the whole expected file would show
  // any # that outlived the first run, and the run at level 3 then replaces a table with another
  // table.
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
  // Calls run directly because run_tabmix takes no such setting. A trace that cannot be printed
  // must not make the run fail. On POSIX systems the next file opened may be given the freed
  // descriptor 1, so the comparison of the whole file also shows that no trace text ended up in
  // the table.
  closed.close_stdout = true;
  EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, closed).status, 0);
  EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10"));
}

TEST(OutputFile, TakesTheNameVerbatim) {
  // The longest name has 252 characters and makes a file name of 252 + 3 = 255 bytes; one more is
  // the failing case in LeavesTheDirectoryAsItWas. The lengths 124 and 125 give file names of 127
  // and 128 bytes.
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
    // Counts the entries of bw_d: one when the slash in the name led there, and otherwise none, so
    // a run also leaves nothing behind in a directory it had no business with.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bw_d"), fs::directory_iterator()),
              c.file == "bw_d/x" ? 1 : 0)
        << c.name;
  }
}

// Without --c-source an unsuitable name draws a warning and the table is written all the same;
// with it the same names are refused. An empty name is fine here, since bw_ alone is a valid
// identifier.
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
  // The prefix joins the first part of the name, so "dir" and its variants with a slash or dots
  // meet the directory bw_dir, and "file/x" tries to pass through the regular file bw_file. A name
  // of 253 characters makes 253 + 3 = 256 bytes, and in the last row the part after the slash is
  // too long by itself.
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
    // The same two names as before the run show that no partly written file stayed behind, in
    // whichever step the run failed.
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
  // Waits for the children only after all twelve have been started, so that their runs can
  // overlap, and has them all finished before the directory is read.
  for (const Child& child : children) EXPECT_EQ(finish(child).status, 0);

  EXPECT_EQ(dir.names(), Names{"bw_x"});
  const std::string table = read_file(dir / "bw_x");
  bool complete = false;
  // Which run finishes last is not fixed, so the table of any of the twelve levels will do. A
  // mixture of two tables or a cut one equals none of them and leaves complete false.
  for (int level = 1; level <= 12; ++level) complete |= table == table_for(level, "x");
  EXPECT_TRUE(complete) << table;
}

}  // namespace
