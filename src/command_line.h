// What the command line asks for, and the answers that need no table.

#ifndef TABMIX_COMMAND_LINE_H_
#define TABMIX_COMMAND_LINE_H_

#include <cstdint>
#include <string_view>

#include "text.h"

/// What a run has been asked to do.
enum class Request {
  usage,    ///< no option and fewer than two operands: print the usage line
  help,     ///< --help or -h: print the help
  version,  ///< --version: print the version
  table,    ///< write (or with --check, compare) the table for the level and the name
  wrong,    ///< a usage error: an unknown option, a wrong value, a missing operand...
};

/// The values of an option given any number of times, in their order: pointers into the
/// arguments, copied into a Text's memory, which realloc aligns for any object.
class Values {
 public:
  /// Appends value; where memory runs out, the values have failed.
  void add(char* value) {
    bytes_ << std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
  }
  /// count() pointers; nullptr for none.
  char* const* items() const {
    return count() == 0 ? nullptr : reinterpret_cast<char* const*>(bytes_.view().data());
  }
  int count() const { return static_cast<int>(bytes_.size() / sizeof(char*)); }
  /// Whether memory ran out for a value.
  bool failed() const { return bytes_.failed(); }

 private:
  Text bytes_;
};

/// The options and operands of a run, as read_command_line finds them.
struct CommandLine {
  Request request = Request::usage;
  /// Whether any option was given, "--" included. Without one the command line is read as
  /// tabmix read it before it had options: the first two operands are the level and the
  /// name, any level text is read as atoi reads it, and further operands are ignored.
  bool options_given = false;
  bool quiet = false;                  ///< -q: no trace
  bool check = false;                  ///< --check: compare the files instead of writing them
  bool c_source = false;               ///< --c-source: write bw_NAME.c and bw_NAME.h
  const char* element_type = nullptr;  ///< --element-type, or nullptr for the default
  /// The values of -C, in their order: each is entered from the one before.
  Values directories;
  Values includes;              ///< the values of --include, in their order
  const char* level = nullptr;  ///< the level text, with Request::table
  const char* name = nullptr;   ///< the name, with Request::table
  /// With --check: the command that would write what the run compares, for the messages
  /// of a difference: tabmix with the arguments but each --check option, each shell-quoted
  /// where it needs to be ("tabmix -C 'my dir' --c-source 5 app").
  Text update;
  /// With Request::wrong: the message, "tabmix: " followed by these parts, such as
  /// "--foo", ": ", "unknown option".
  std::string_view wrong[4];
  char spelled[8] = {};  ///< holds a short option named in wrong
  Text problem;          ///< holds a problem composed for wrong: the candidates of "--c"
};

/// Reads the argc arguments of argv, argv[0] being the program, into *command, as GNU
/// programs read theirs. An argument is an option when it begins with '-' and an ASCII
/// letter (short options, which group: "-qC dir", "-Cdir") or with "--" (long ones,
/// "--opt=VALUE" or "--opt VALUE", any unambiguous beginning of their names accepted); so
/// "-5", "+3", " 7" and "-" are operands. Options may come before, between and after the
/// operands; "--" ends them, and so does the first operand when posixly_correct is true
/// (POSIXLY_CORRECT set). -h, --help and --version are answered as soon as they are met.
/// With no option at all, two or more operands are a table, fewer the usage line. With an
/// option, exactly the level and the name must follow, the level a plain integer
/// (bw_level_is_plain), and every value is checked before use; anything else is
/// Request::wrong. argv is left as it is. *command must be as CommandLine's defaults make
/// it. Returns false where the memory for what *command holds ran out: for its lists and
/// update with Request::table, for its problem with Request::wrong.
bool read_command_line(int argc, char* argv[], bool posixly_correct, CommandLine* command);

/// Prints the answer to request, which is usage, help or version, on standard output,
/// ignoring write errors as the trace does.
void answer(Request request);

/// Warns on standard error that the level text, which holds more than leading white space,
/// a sign and digits, has been read as level.
void warn_level_read_as(const char* text, std::int32_t level);

#endif  // TABMIX_COMMAND_LINE_H_
