// Setting the process up for a run, the one piece of the command line that differs between
// systems.

#ifndef TABMIX_PROCESS_H_
#define TABMIX_PROCESS_H_

/// Makes a failed write to standard output, standard error or the table show as an error of
/// that write instead of ending the process (a closed pipe, a file size limit), and keeps the
/// system from stopping the run to ask the user anything. Call it first in main.
void prepare_process();

/// Gives main the program's arguments in UTF-8, as they were typed. On POSIX systems they
/// are the bytes main got and stay as they are. On Windows they are read again from the
/// command line in UTF-16, which the C runtime would otherwise have converted to the ANSI
/// code page, putting look-alikes in place of what it cannot show; an unpaired surrogate
/// is kept, encoded as UTF-8 encodes any other code point, so that it cannot stand for a
/// file name. Ends the run with status 1 when the memory for them is lacking.
void process_arguments(int* argc, char*** argv);

/// Makes dir, UTF-8 on Windows as the arguments are, the current directory, so that the
/// files' names are taken relative to it. Returns 0, or the errno of the failure.
int change_directory(const char* dir);

#endif  // TABMIX_PROCESS_H_
