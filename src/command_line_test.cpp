/*
 * Feeds argument lists to read_command_line and compares what it makes of them with expected
 * texts. A helper builds a C-style argument array, runs the reader on it and flattens the
 * resulting CommandLine into one string, so that a case is just a list of arguments and a line of
 * text. Two tables hold the cases: one for the usual rules, where options may stand anywhere
 * before "--", and one for the POSIX rule, where they stop at the first operand. Whether that rule
 * applies is passed as a parameter, so the results do not hang on the environment the tests run
 * in.
 */
#include "command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Args = std::vector<std::string>;

// What read_command_line makes of args, written as a short text to compare:
// "table level|name", "table level|name -q -C dir --check --c-source type=T <h1> <h2>",
// "usage", "help", "version", or "wrong <message>"; with --check, " update=<command>" after.
std::string read(const Args& args, bool posixly_correct = false) {
  // Stands for the program's own name, argv[0]; the arguments of a case start at index 1.
  std::vector<std::string> texts{"tabmix"};
  texts.insert(texts.end(), args.begin(), args.end());
  // These pointers lead into the strings of texts, and a short string may keep its characters
  // inside the string object itself. So texts must be complete before this loop and must not grow
  // or change after it. The check after the call compares the pointers as addresses, which shows a
  // reordering even between equal arguments.
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  // As main receives it, the array ends in a null pointer that the count leaves out: for {"10",
  // "x"} the count is 3 and argv[3] is null.
  argv.push_back(nullptr);
  CommandLine command;
  // True is expected for usage errors too, since they come back as Request::wrong; main reports
  // false as ENOMEM. An ASSERT_ macro cannot be used here, because it needs a function that
  // returns void.
  EXPECT_TRUE(
      read_command_line(static_cast<int>(texts.size()), argv.data(), posixly_correct, &command));
  // The arguments are left as they were given.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(argv[i], texts[i].data());
  // Only a table request goes on past the switch; the others return before any field that
  // describes a table is looked at.
  switch (command.request) {
    case Request::usage:
      return "usage";
    case Request::help:
      return "help";
    case Request::version:
      return "version";
    // The braces keep the initialization of shown out of the way of the next case label, which C++
    // does not let a jump pass over.
    case Request::wrong: {
      std::string shown = "wrong ";
      // The pieces are joined without separators, so the cases fix the whole message but not where
      // it is divided.
      for (const std::string_view part : command.wrong) shown += part;
      return shown;
    }
    case Request::table:
      break;
  }
  // The level is shown as the text that was given, not as a number: " 7" gives "table  7|x" with
  // two spaces, and an empty level gives "table |x".
  std::string shown = "table " + std::string(command.level) + "|" + command.name;
  // From here on the order is fixed, whatever the order on the command line: "-C d -q" would show
  // as " -q -C d". Only repeated directories and includes show their order among themselves.
  if (command.quiet) shown += " -q";
  // The order matters to the program, since main enters each directory from the one before.
  for (int i = 0; i < command.directories.count(); ++i)
    shown += " -C " + std::string(command.directories.items()[i]);
  if (command.check) shown += " --check";
  if (command.c_source) shown += " --c-source";
  // Null means that no type was given; main then leaves the element type of CSource at its
  // default.
  if (command.element_type != nullptr) shown += " type=" + std::string(command.element_type);
  // The outer angle brackets are added here to mark where a value ends, so a.h shows as <a.h> and
  // a value that has its own brackets as <<b.h>>.
  for (int i = 0; i < command.includes.count(); ++i)
    shown += " <" + std::string(command.includes.items()[i]) + ">";
  // Comes last because the command holds spaces and runs to the end of the text. Its words stay as
  // they were typed, abbreviations included: "--ch --c-s 10 x" gives "tabmix --c-s 10 x".
  if (command.check) shown += " update=" + std::string(command.update.view());
  return shown;
}

// A case that mixes rules shows which one wins. In "-C --check --check 5 x" the first --check is
// the value of -C and stays in the update command, while the second is the option and is dropped.
// In "-q -- -- x" the first "--" ends the options and the second is read as the level.
TEST(ReadCommandLine, TakesCommandLinesWithoutOptionsAsBeforeAndOthersStrictly) {
  // Bytes above ASCII are written as escapes: \xc3\xa9 is one UTF-8 character, which an error
  // names whole, while a lone \xc3 is named as that single byte.
  const struct {
    Args args;
    const char* read;
  } cases[] = {
      // Without an option: fewer than two operands are the usage line, the level text is
      // read later as atoi reads it, and operands after the name are ignored.
      {{}, "usage"},
      {{"10"}, "usage"},
      {{"10", "x"}, "table 10|x"},
      {{"10", "x", "extra", "-1"}, "table 10|x"},
      {{"abc", "x"}, "table abc|x"},
      {{"-5", "x"}, "table -5|x"},
      {{"+3", "x"}, "table +3|x"},
      {{" 7", "x"}, "table  7|x"},
      {{"-", "x"}, "table -|x"},
      {{"-5x", "x"}, "table -5x|x"},
      {{"-\xc3\xa9", "x"}, "table -\xc3\xa9|x"},
      {{"", "x"}, "table |x"},
      // With one ("--" too): exactly a plain level and a name.
      {{"-q"}, "wrong missing level and name"},
      {{"--check"}, "wrong missing level and name"},
      {{"-q", "10"}, "wrong missing name after \"10\""},
      {{"--", "10"}, "wrong missing name after \"10\""},
      {{"-q", "10", "x"}, "table 10|x -q"},
      {{"-q", "+5", "x"}, "table +5|x -q"},
      {{"-q", "-5", "x"}, "table -5|x -q"},
      {{"-q", " 5", "x"}, "table  5|x -q"},
      {{"--", "10", "x"}, "table 10|x"},
      {{"-q", "abc", "x"}, "wrong level \"abc\" is not an integer"},
      {{"-q", "5 ", "x"}, "wrong level \"5 \" is not an integer"},
      {{"-q", "", "x"}, "wrong level \"\" is not an integer"},
      {{"--c-source", "app", "7"}, "wrong level \"app\" is not an integer"},
      {{"--", "-q", "x"}, "wrong level \"-q\" is not an integer"},
      {{"-q", "5", "x", "y"}, "wrong extra operand \"y\""},
      {{"-q", "5", "x", "y", "z"}, "wrong extra operand \"y\""},
      // Options before, between and after the operands, up to "--".
      {{"10", "x", "-q"}, "table 10|x -q"},
      {{"10", "-q", "x"}, "table 10|x -q"},
      {{"-q", "7", "app", "--c-source"}, "table 7|app -q --c-source"},
      {{"-q", "7", "-C", "d"}, "wrong missing name after \"7\""},
      {{"-q", "5", "--", "-x"}, "table 5|-x -q"},
      {{"-q", "--", "5", "-x"}, "table 5|-x -q"},
      {{"--", "5", "x", "-q"}, "wrong extra operand \"-q\""},
      {{"-q", "5", "x", "--", "-C"}, "wrong extra operand \"-C\""},
      {{"-q", "--", "--", "x"}, "wrong level \"--\" is not an integer"},
      // Short and long options, their values and abbreviations.
      {{"--quiet", "10", "x"}, "table 10|x -q"},
      {{"--qu", "10", "x"}, "table 10|x -q"},
      {{"-C", "d", "10", "x"}, "table 10|x -C d"},
      {{"-Cd", "10", "x"}, "table 10|x -C d"},
      {{"-qCd", "10", "x"}, "table 10|x -q -C d"},
      {{"-qC", "d", "10", "x"}, "table 10|x -q -C d"},
      {{"-Cq", "10", "x"}, "table 10|x -C q"},
      {{"-C", "-q", "10", "x"}, "table 10|x -C -q"},
      {{"-C", "a", "10", "-C", "b", "x"}, "table 10|x -C a -C b"},
      {{"--directory=d", "10", "x"}, "table 10|x -C d"},
      {{"--directory", "d", "10", "x"}, "table 10|x -C d"},
      {{"--dir=d=e", "10", "x"}, "table 10|x -C d=e"},
      {{"--ch", "--c-s", "10", "x"}, "table 10|x --check --c-source update=tabmix --c-s 10 x"},
      {{"--c-source", "--element-type", "const uint16_t PROGMEM", "10", "x"},
       "table 10|x --c-source type=const uint16_t PROGMEM"},
      {{"--include=a.h", "-q", "--include", "<b.h>", "--c-source", "--inc=\"c.h\"", "10", "x"},
       "table 10|x -q --c-source <a.h> <<b.h>> <\"c.h\">"},
      {{"--include", "--include", "--c-source", "10", "x"}, "table 10|x --c-source <--include>"},
      // Help and version, answered as soon as they are met.
      {{"-h"}, "help"},
      {{"--help", "10", "x"}, "help"},
      {{"--help", "--bogus"}, "help"},
      {{"10", "x", "--help"}, "help"},
      {{"-qh"}, "help"},
      {{"-h5", "x"}, "help"},
      {{"--he"}, "help"},
      {{"-q", "--version", "-x"}, "version"},
      {{"--v"}, "version"},
      {{"--bogus", "--help"}, "wrong --bogus: unknown option"},
      // Usage errors of the options, each named as it was given.
      {{"-x", "10", "x"}, "wrong -x: unknown option"},
      {{"-qx", "10", "x"}, "wrong -x: unknown option"},
      {{"-q-", "10", "x"}, "wrong -: unknown option"},
      {{"-q\xc3\xa9", "10", "x"}, "wrong -\xc3\xa9: unknown option"},
      {{"-q\xc3", "10", "x"}, "wrong -\xc3: unknown option"},
      {{"--foo", "10", "x"}, "wrong --foo: unknown option"},
      {{"--foo=1", "10", "x"}, "wrong --foo=1: unknown option"},
      {{"--=x", "10", "x"}, "wrong --=x: unknown option"},
      {{"--helpx", "x"}, "wrong --helpx: unknown option"},
      {{"---q", "10", "x"}, "wrong ---q: unknown option"},
      {{"10", "x", "--foo"}, "wrong --foo: unknown option"},
      {{"--quiet=", "10", "x"}, "wrong --quiet: takes no value"},
      {{"--help=1"}, "wrong --help: takes no value"},
      {{"--c-source=yes", "10", "x"}, "wrong --c-source: takes no value"},
      {{"-C"}, "wrong -C: needs a value"},
      {{"-q", "--directory"}, "wrong --directory: needs a value"},
      {{"--c-source", "--include"}, "wrong --include: needs a value"},
      {{"--c", "10", "x"}, "wrong --c: ambiguous option; could be --check or --c-source"},
      {{"--c=1", "10", "x"}, "wrong --c: ambiguous option; could be --check or --c-source"},
      {{"--element-type=int", "10", "x"}, "wrong --element-type: needs --c-source"},
      {{"--include", "a.h", "10", "x"}, "wrong --include: needs --c-source"},
      // Values, checked before use.
      {{"-C", "", "10", "x"}, "wrong -C: empty value"},
      {{"--directory=", "10", "x"}, "wrong --directory: empty value"},
      {{"--element-type=", "--c-source", "10", "x"}, "wrong --element-type: empty value"},
      {{"--c-source", "--elem", "int\n", "10", "x"},
       "wrong --elem: a type cannot hold a control character"},
      {{"--c-source", "--include=a>b", "10", "x"},
       "wrong --include: a header name cannot hold '>'"},
      {{"--c-source", "--include=", "10", "x"}, "wrong --include: empty value"},
      {{"--c-source", "7", "a-b"}, "wrong --c-source: bw_a-b is not a C identifier"},
      {{"--c-source", "7", "d/x"}, "wrong --c-source: bw_d/x is not a C identifier"},
      // --check: the command that would update the files, without it.
      {{"--check", "10", "x"}, "table 10|x --check update=tabmix 10 x"},
      {{"5", "--check", "x", "--check"}, "table 5|x --check update=tabmix 5 x"},
      {{"--check", "-C", "my dir", "-C", "it's", "-q", "5", "x"},
       "table 5|x -q -C my dir -C it's --check update=tabmix -C 'my dir' -C 'it'\\''s' -q 5 x"},
      {{"-C", "--check", "--check", "5", "x"},
       "table 5|x -C --check --check update=tabmix -C --check 5 x"},
      {{"--check", "--include=<a.h>", "--c-source", "--", "-5", "x"},
       "table -5|x --check --c-source <<a.h>> update=tabmix '--include=<a.h>' --c-source -- -5 x"},
  };
  // The expected text is compared by content, as the other side is a std::string. A mismatch does
  // not stop the loop, so one run shows all the cases that fail, each with its arguments.
  for (const auto& c : cases) EXPECT_EQ(read(c.args), c.read) << testing::PrintToString(c.args);

  // With POSIXLY_CORRECT set, the first operand ends the options.
  const struct {
    // Whether an option came before the first operand decides how the rest is taken. In "10 x -q"
    // none did, so the line counts as one without options and "-q" is ignored; in "-q 10 x -C d"
    // one did, so "-C" is an extra operand. In "-q 10 -C d" the "-C" becomes the name, and "d" is
    // the operand too many.
    Args args;
    const char* read;
  } posix_cases[] = {
      {{"10", "x", "-q"}, "table 10|x"},
      {{"10", "x", "--bogus"}, "table 10|x"},
      {{"-q", "10", "x"}, "table 10|x -q"},
      {{"-q", "10", "x", "-C", "d"}, "wrong extra operand \"-C\""},
      {{"-q", "10", "-C", "d"}, "wrong extra operand \"d\""},
      {{"--check", "5", "x", "--check"}, "wrong extra operand \"--check\""},
  };
  // The prefix in the message tells a failure here from one in the first table, which holds some
  // of the same argument lists.
  for (const auto& c : posix_cases)
    EXPECT_EQ(read(c.args, true), c.read) << "POSIXLY_CORRECT " << testing::PrintToString(c.args);
}

}  // namespace
