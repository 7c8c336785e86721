// Reading the start of a file, for comparing it with what a run would write.

#ifndef TABMIX_READ_FILE_H_
#define TABMIX_READ_FILE_H_

#include <cstddef>

#include "error_text.h"

/// Reads the first capacity bytes of the regular file at path (or all of it, when shorter)
/// into buffer and sets *size to their number, leaving its access time as it was where the
/// system lets the process ask for that (on Linux, for the process's own files). A symbolic
/// link is followed. Anything else (a directory, a fifo, a device) is never read, nor
/// opened even when it takes the name's place meanwhile: on POSIX systems as open_regular
/// (open_regular.h) says, which names what remains where the system cannot open a file
/// again. path is relative to the current directory, and on Windows UTF-8, with the names that
/// replace_file refuses refused alike (EINVAL, or error_other_name for a short name), and a
/// warning where the file's name differs from path only in case.
/// Returns 0, read_not_regular, or the errno of the step that failed: ENOENT when nothing
/// has that name.
int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size);

#endif  // TABMIX_READ_FILE_H_
