// tabmix: derives a lookup table between two presets for a level, prints how each pair was
// derived, and writes the table as a C array definition to the file "bw_<name>".

#include <cstdint>

#include "bw_level.h"
#include "bw_source.h"
#include "command_line.h"
#include "output.h"
#include "process.h"

int main(int argc, char* argv[]) {
  prepare_process();
  process_arguments(&argc, &argv);

  // Too few arguments, --help and --version are answered on standard output, and no file is
  // written.
  const Request request = read_request(argc, argv);
  if (request != Request::table) {
    answer(request);
    return 0;
  }
  const char* level_text = argv[1];
  const char* name = argv[2];

  std::int32_t level = 0;
  if (!bw_parse_level(level_text, &level)) {
    diagnose({"level out of range: ", level_text});
    return 1;
  }
  if (!bw_level_is_plain(level_text)) warn_level_read_as(level_text, level);
  bw_derive_level(level);

  // The trace is for the reader; a failure to print it must not keep the table from being
  // written.
  char trace[bw_trace_max];
  (void)write_all(standard_output, trace, bw_format_trace(trace));

  if (!bw_is_identifier(name)) diagnose({"warning: bw_", name, " is not a valid C identifier"});
  return bw_write_source(name);
}
