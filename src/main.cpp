// tabmix: derives a lookup table between two presets for a level, prints how each pair was
// derived, and writes the table as a C array definition to the file "bw_<name>", or as the
// pair bw_<name>.c and bw_<name>.h; --check compares those files instead of writing them.

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "bw_c_source.h"
#include "bw_level.h"
#include "bw_source.h"
#include "command_line.h"
#include "error_text.h"
#include "output.h"
#include "process.h"

int main(int argc, char* argv[]) {
  prepare_process();
  process_arguments(&argc, &argv);

  // A usage error stops the run before anything is printed on standard output or written.
  // The usage line, --help and --version are answered on standard output, and no file is
  // written.
  CommandLine command;
  if (!read_command_line(argc, argv, std::getenv("POSIXLY_CORRECT") != nullptr, &command)) {
    char reason[error_text_size];
    diagnose({"cannot read the command line: ", error_text(ENOMEM, reason)});
    return 1;
  }
  if (command.request == Request::wrong) {
    diagnose_usage({command.wrong[0], command.wrong[1], command.wrong[2], command.wrong[3]});
    return 2;
  }
  if (command.request != Request::table) {
    answer(command.request);
    return 0;
  }

  // A command line without options may give any level text, read as atoi reads it.
  std::int32_t level = 0;
  if (!bw_parse_level(command.level, &level)) {
    diagnose({"level out of range: ", command.level});
    return 1;
  }
  if (!bw_level_is_plain(command.level)) warn_level_read_as(command.level, level);
  const char* name = command.name;
  if (command.c_source && bw_c_names_are_reserved(name))
    diagnose({"warning: the names of bw_", name, ".h hold \"__\", which C++ reserves"});

  // From here on the name is taken relative to the directories of -C, each entered from the
  // one before.
  for (int i = 0; i < command.directories.count(); ++i) {
    const char* directory = command.directories.items()[i];
    const int error = change_directory(directory);
    if (error != 0) {
      char reason[error_text_size];
      diagnose({"cannot change to directory ", directory, ": ", error_text(error, reason)});
      return 1;
    }
  }

  bw_derive_level(level);

  // The trace is for the reader; a failure to print it must not keep the table from being
  // written. A check writes no table, and prints none.
  if (!command.quiet && !command.check) {
    char trace[bw_trace_max];
    (void)write_all(standard_output, trace, bw_format_trace(trace));
  }

  if (command.c_source) {
    CSource source;
    source.name = name;
    source.level = level;
    if (command.element_type != nullptr) source.element_type = command.element_type;
    source.includes = command.includes.items();
    source.include_count = command.includes.count();
    source.update = command.update.view();
    return command.check ? bw_check_c_source(source) : bw_write_c_source(source);
  }
  if (command.check) return bw_check_source(name, level, command.update.view());
  if (!bw_is_identifier(name)) diagnose({"warning: bw_", name, " is not a valid C identifier"});
  return bw_write_source(name);
}
