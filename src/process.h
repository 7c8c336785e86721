// Setting the process up for a run, the one piece of the command line that differs between
// systems.

#ifndef TABMIX_PROCESS_H_
#define TABMIX_PROCESS_H_

/// Makes a failed write to standard output, standard error or the table show as an error of
/// that write instead of ending the process (a closed pipe, a file size limit), and keeps the
/// system from stopping the run to ask the user anything. Call it first in main.
void prepare_process();

#endif  // TABMIX_PROCESS_H_
