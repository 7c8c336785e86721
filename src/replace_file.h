// Replacing a file whole: readers, interruptions and failures see the old file or the new
// one, never a part of either.

#ifndef TABMIX_REPLACE_FILE_H_
#define TABMIX_REPLACE_FILE_H_

#include <cstddef>

/// Makes path, relative to the current directory, name a regular file holding the size
/// bytes of data. Promises:
/// - At every moment path names either what it named before, whole, or the new file, whole:
///   the data goes to a temporary file beside it, which is renamed onto path once complete.
/// - The temporary file never outlives the call. Where the system has files without a name
///   (Linux, on most of its file systems), it has none until it is complete, and is given
///   one just before the rename: even SIGKILL then leaves nothing, but in the window from
///   the link that names it to the rename (a few microseconds). Elsewhere it is named from
///   the start and removed on failure. Either way, signals that would end the process
///   (Ctrl-C, kill, hangup) are held back until it is renamed or removed, then take effect,
///   so only SIGKILL can leave a named one behind.
/// - A temporary name that exists already is never opened or replaced: the next one is tried.
/// - An existing regular file is replaced only where it could be opened for writing. The new
///   file is readable by its owner alone until its data is written; it then takes, where the
///   process may set them, the old file's owner and group, and then its permission bits,
///   set-user-ID and set-group-ID included. Any other new file gets 0666 less the umask. A
///   symbolic link at path is replaced, not followed.
/// Returns 0, or the errno of the step that failed; a path whose last component is empty,
/// "." or ".." fails with EISDIR. path is modified during the call and restored.
int replace_file(char* path, const char* data, std::size_t size);

#endif  // TABMIX_REPLACE_FILE_H_
