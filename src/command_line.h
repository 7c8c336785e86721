// What the command line asks for, and the answers that need no table.

#ifndef TABMIX_COMMAND_LINE_H_
#define TABMIX_COMMAND_LINE_H_

#include <cstdint>
#include <string_view>

/// What a run has been asked to do.
enum class Request {
  usage,    ///< fewer than two arguments after the options: print the usage line
  help,     ///< --help or -h: print the help
  version,  ///< --version: print the version
  table,    ///< write (or with --check, compare) the table for the level and the name
  wrong,    ///< a usage error: an unknown option, a missing value, a missing --c-source
};

/// The options and arguments of a run, as read_command_line finds them.
struct CommandLine {
  Request request = Request::usage;
  const char* directory = nullptr;     ///< -C DIR: the directory the name is relative to
  bool quiet = false;                  ///< -q: no trace
  bool check = false;                  ///< --check: compare the files instead of writing them
  bool c_source = false;               ///< --c-source: write bw_NAME.c and bw_NAME.h
  const char* element_type = nullptr;  ///< --element-type, or nullptr for the default
  char* const* includes = nullptr;     ///< the values of --include, in their order
  int include_count = 0;
  const char* level = nullptr;  ///< the level text, with Request::table
  const char* name = nullptr;   ///< the name, with Request::table
  /// With Request::wrong: the argument at fault (an option as it was given, up to any "=")
  /// and what is wrong with it, for "tabmix: <option>: <problem>".
  std::string_view wrong_option;
  std::string_view wrong_problem;
  char wrong_short[3] = {};  ///< holds "-x" when wrong_option is a short option in a group
};

/// Reads the argc arguments of argv, argv[0] being the program, into *command, GNU style:
/// options come first, and the first argument that is not one, or "--", ends them. An option
/// begins with '-' and an ASCII letter (short options, which group: "-qC dir", "-Cdir") or
/// with "--" (long ones, "--opt=VALUE" or "--opt VALUE", any unambiguous prefix of their
/// names accepted); so "-5", "+3", " 7", "-" and every other text is a level. -h, --help and
/// --version are answered as soon as they are met, whatever follows them. Then the first two
/// remaining arguments are the level and the name, and any others are ignored.
/// The values of --include are gathered into the first slots of argv, from which options
/// have already been read, as getopt permutes argv: command->includes points there.
/// *command must be as CommandLine's defaults make it.
void read_command_line(int argc, char* argv[], CommandLine* command);

/// Prints the answer to request, which is usage, help or version, on standard output,
/// ignoring write errors as the trace does.
void answer(Request request);

/// Warns on standard error that the level text, which holds more than leading white space,
/// a sign and digits, has been read as level.
void warn_level_read_as(const char* text, std::int32_t level);

#endif  // TABMIX_COMMAND_LINE_H_
