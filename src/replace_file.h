// Replacing a file whole: readers, interruptions and failures see the old file or the new
// one, never a part of either.

#ifndef TABMIX_REPLACE_FILE_H_
#define TABMIX_REPLACE_FILE_H_

#include <cstddef>

/// Makes path, relative to the current directory, name a regular file holding the size
/// bytes of data. Promises:
/// - At every moment path names either what it named before, whole, or the new file, whole:
///   the data goes to a temporary file beside it, which is renamed onto path once complete.
/// - The temporary file never outlives the call: it is removed on failure, and what would
///   end the process meanwhile is held back until it is renamed or removed, then takes
///   effect. On POSIX systems that is every signal but the faults (only SIGKILL can leave
///   the file behind); on Windows, Ctrl-C, Ctrl-Break and closing the console, and the file
///   is marked to be deleted on close while it waits, so that even a process killed outright
///   leaves nothing, except in the instants of creating and moving the file.
/// - On POSIX systems, an existing regular file is replaced only where it could be opened
///   for writing, and the new file takes its permission bits and, where the process may set
///   them, its owner and group. Any other new file gets 0666 less the umask. A symbolic link
///   at path is replaced, not followed.
/// - On Windows, both '/' and '\\' separate directories; a read-only file is refused with
///   EACCES, and the new file takes the old one's access control list and its hidden,
///   system and not-indexed attributes. A file that another process holds open is waited
///   for, about a second, before the refusal counts.
/// Returns 0, or the errno of the step that failed; a path whose last component is empty,
/// "." or ".." fails with EISDIR. path may be modified during the call and is restored.
int replace_file(char* path, const char* data, std::size_t size);

#endif  // TABMIX_REPLACE_FILE_H_
