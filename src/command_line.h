// What the command line asks for, and the answers that need no table.

#ifndef TABMIX_COMMAND_LINE_H_
#define TABMIX_COMMAND_LINE_H_

#include <cstdint>

/// What a run has been asked to do.
enum class Request {
  usage,    ///< fewer than two arguments: print the usage line
  help,     ///< --help or -h as the first argument: print the help
  version,  ///< --version as the first argument: print the version
  table,    ///< anything else: write the table for the level argv[1] and the name argv[2]
};

/// The request of the argc arguments in argv, argv[0] being the program. Only the first
/// argument is an option, and only when it is exactly --help, -h or --version.
Request read_request(int argc, const char* const argv[]);

/// Prints the answer to request, which is not Request::table, on standard output, ignoring
/// write errors as the trace does.
void answer(Request request);

/// Warns on standard error that the level text, which holds more than leading white space,
/// a sign and digits, has been read as level.
void warn_level_read_as(const char* text, std::int32_t level);

#endif  // TABMIX_COMMAND_LINE_H_
