#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "process.h"

void prepare_process() {
  // A closed pipe or a file size limit shows as a failed write instead of ending the run:
  // ignored for standard output and error, reported for the table.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void process_arguments(int*, char***) {
  // The system hands the arguments over as they were given, bytes that are UTF-8 where the
  // user's are.
}

int change_directory(const char* dir) { return chdir(dir) == 0 ? 0 : errno; }
