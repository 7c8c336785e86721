/*
 * Runs read_command_line on lists of arguments and compares the outcome, flattened by read into
 * one line of text, with the line expected. Each case builds its own argv and a fresh CommandLine,
 * so no option carries over to the next. The table of cases goes from plain level and name pairs
 * through options and early answers to usage errors.
 */
#include "command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Args = std::vector<std::string>;

// What read_command_line makes of args, written as a short text to compare:
// "table level|name", "table level|name -q -C dir --c-source type=T <h1> <h2>", "usage",
// "help", "version",
// or "wrong <option>: <problem>".
std::string read(const Args& args) {
  // Stands for argv[0], which read_command_line skips by starting at index 1.
  std::vector<std::string> texts{"tabmix"};
  texts.insert(texts.end(), args.begin(), args.end());
  // The pointers lead into the strings of texts, which must not grow or move from here on. They
  // are writable because read_command_line takes char* and stores --include values back into argv.
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  // Ends argv with a null pointer as main's argv does; argc, taken from texts.size(), leaves it
  // out.
  argv.push_back(nullptr);
  CommandLine command;
  read_command_line(static_cast<int>(texts.size()), argv.data(), &command);
  switch (command.request) {
    case Request::usage:
      return "usage";
    case Request::help:
      return "help";
    case Request::version:
      return "version";
    case Request::wrong:
      // Copied into a new string because wrong_option can view command.wrong_short, which ends
      // with this function.
      return "wrong " + std::string(command.wrong_option) + ": " +
             std::string(command.wrong_problem);
    case Request::table:
      break;
  }
  // Level and name are set for Request::table alone, which is why the other requests have returned
  // by now.
  std::string shown = "table " + std::string(command.level) + "|" + command.name;
  if (command.quiet) shown += " -q";
  if (command.directory != nullptr) shown += " -C " + std::string(command.directory);
  if (command.check) shown += " --check";
  if (command.c_source) shown += " --c-source";
  if (command.element_type != nullptr) shown += " type=" + std::string(command.element_type);
  // The values sit in argv from slot 1. With "--include=a.h -q --include b.h --c-source --inc=-C
  // 10 x", slots 1 to 3 end up as a.h, b.h and -C, while the level and name stay untouched in
  // slots 7 and 8.
  for (int i = 0; i < command.include_count; ++i)
    shown += " <" + std::string(command.includes[i]) + ">";
  return shown;
}

TEST(ReadCommandLine, TakesOptionsBeforeTheLevelAndEverythingElseAsTheLevel) {
  // Some results depend on the order of the checks. "--c" begins both check and c-source and is
  // ambiguous, while "--ch" fits check alone. "-h5" gives help because h returns before 5 is
  // looked at. "--include a.h" lacks a level and a name too, but the missing --c-source is
  // reported first. An empty --directory value is accepted, unlike an empty type or header.
  const struct {
    Args args;
    const char* read;
  } cases[] = {
      // Command lines of earlier versions: no options.
      {{}, "usage"},
      {{"10"}, "usage"},
      {{"10", "x"}, "table 10|x"},
      {{"10", "x", "-q", "--bogus"}, "table 10|x"},
      {{"10", "-q"}, "table 10|-q"},
      {{"-5", "x"}, "table -5|x"},
      {{"+3", "x"}, "table +3|x"},
      {{" 7", "x"}, "table  7|x"},
      {{"-", "x"}, "table -|x"},
      {{"-5x", "x"}, "table -5x|x"},
      {{"-\xc3\xa9", "x"}, "table -\xc3\xa9|x"},
      {{"", "x"}, "table |x"},
      // Options, and the end of them.
      {{"-q"}, "usage"},
      {{"-q", "10"}, "usage"},
      {{"-q", "10", "x"}, "table 10|x -q"},
      {{"--", "10", "x"}, "table 10|x"},
      {{"--", "-q", "x"}, "table -q|x"},
      {{"-q", "--", "--", "x"}, "table --|x -q"},
      {{"-q", "7", "-C", "d"}, "table 7|-C -q"},
      {{"--quiet", "10", "x"}, "table 10|x -q"},
      {{"--qu", "10", "x"}, "table 10|x -q"},
      {{"-C", "d", "10", "x"}, "table 10|x -C d"},
      {{"-Cd", "10", "x"}, "table 10|x -C d"},
      {{"-qCd", "10", "x"}, "table 10|x -q -C d"},
      {{"-qC", "d", "10", "x"}, "table 10|x -q -C d"},
      {{"-Cq", "10", "x"}, "table 10|x -C q"},
      {{"-C", "-q", "10", "x"}, "table 10|x -C -q"},
      {{"-C", "a", "-C", "b", "10", "x"}, "table 10|x -C b"},
      {{"--directory=d", "10", "x"}, "table 10|x -C d"},
      {{"--directory", "d", "10", "x"}, "table 10|x -C d"},
      {{"--dir=d=e", "10", "x"}, "table 10|x -C d=e"},
      {{"--directory=", "10", "x"}, "table 10|x -C "},
      {{"--check", "10", "x"}, "table 10|x --check"},
      {{"--ch", "--c-s", "10", "x"}, "table 10|x --check --c-source"},
      {{"--c-source", "--element-type", "const uint16_t PROGMEM", "10", "x"},
       "table 10|x --c-source type=const uint16_t PROGMEM"},
      {{"--include=a.h", "-q", "--include", "b.h", "--c-source", "--inc=-C", "10", "x"},
       "table 10|x -q --c-source <a.h> <b.h> <-C>"},
      {{"--include", "--include", "--c-source", "10", "x"}, "table 10|x --c-source <--include>"},
      // Help and version, answered as soon as they are met.
      {{"-h"}, "help"},
      {{"--help", "10", "x"}, "help"},
      {{"--help", "--bogus"}, "help"},
      {{"-qh"}, "help"},
      {{"-h5", "x"}, "help"},
      {{"--he"}, "help"},
      {{"-q", "--version", "-x"}, "version"},
      {{"--v"}, "version"},
      // Usage errors.
      {{"-x", "10", "x"}, "wrong -x: unknown option"},
      {{"-qx", "10", "x"}, "wrong -x: unknown option"},
      {{"--foo", "10", "x"}, "wrong --foo: unknown option"},
      {{"--foo=1", "10", "x"}, "wrong --foo: unknown option"},
      {{"--helpx", "x"}, "wrong --helpx: unknown option"},
      {{"---q", "10", "x"}, "wrong ---q: unknown option"},
      {{"--=d", "10", "x"}, "wrong --: unknown option"},
      {{"--quiet=", "10", "x"}, "wrong --quiet: takes no value"},
      {{"--help=1"}, "wrong --help: takes no value"},
      {{"-C"}, "wrong -C: needs a value"},
      {{"-q", "--directory"}, "wrong --directory: needs a value"},
      {{"--bogus"}, "wrong --bogus: unknown option"},
      {{"--c", "10", "x"}, "wrong --c: ambiguous option"},
      {{"--c-source=yes", "10", "x"}, "wrong --c-source: takes no value"},
      {{"--element-type=int", "10", "x"}, "wrong --element-type: needs --c-source"},
      {{"--include", "a.h"}, "wrong --include: needs --c-source"},
      {{"--c-source", "--include"}, "wrong --include: needs a value"},
      // An empty type or header would give a pair that no compiler takes.
      {{"--element-type=", "--c-source", "10", "x"}, "wrong --element-type: empty value"},
      {{"--c-source", "--element-type", " \t", "10", "x"}, "wrong --element-type: empty value"},
      {{"--c-source", "--include=", "10", "x"}, "wrong --include: empty value"},
  };
  // A failure prints the argument list of its case, and the loop goes on to the remaining ones.
  for (const auto& c : cases) EXPECT_EQ(read(c.args), c.read) << testing::PrintToString(c.args);
}

}  // namespace
