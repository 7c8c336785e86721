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
///   the link that names it to the rename (a few microseconds). Elsewhere on POSIX systems
///   it is named from the start and removed on failure. Either way, every signal but the
///   faults is held back until it is renamed or removed, then takes effect, so only SIGKILL
///   can leave a named one behind. On Windows, Ctrl-C, Ctrl-Break and closing the console
///   are held back the same way (Ctrl-C and Ctrl-Break then end the process with
///   STATUS_CONTROL_C_EXIT), and the file is marked to be deleted on close while it waits,
///   so that even a process killed outright leaves nothing, except in the instants of
///   creating and moving the file.
/// - A temporary name that exists already is never opened or replaced: the next one is tried.
/// - On POSIX systems, an existing regular file is replaced only where it could be opened
///   for writing. The new file is readable by its owner alone until its data is written; it
///   then takes, where the process may set them, the old file's owner and group, and then
///   its permission bits, set-user-ID and set-group-ID included. Any other new file gets
///   0666 less the umask. A symbolic link at path is replaced, not followed.
/// - On Windows, path is UTF-8 and both '/' and '\\' separate directories. A path that
///   Windows would read as another name or as a device (see is_refused_windows_path) is
///   refused with EINVAL; any other is opened as it is, by its full "\\?\" form, with "."
///   and ".." resolved as on POSIX systems and no limit of 260 characters. A component whose
///   existing entry the file system reports under another long name (the component is its
///   8.3 short name) is refused with error_other_name (error_text.h). Names are
///   case-insensitive: an existing file named in another case is replaced, keeps its own
///   name, and a warning names it. A read-only file is refused with EACCES, and the new file
///   takes the old one's access control list and its hidden, system and not-indexed
///   attributes. A file that another process holds open is waited for, about a second,
///   before the refusal counts.
/// Returns 0, or the errno of the step that failed (or error_other_name); a path whose last
/// component is empty, "." or ".." fails with EISDIR. path may be modified during the call
/// and is restored.
int replace_file(char* path, const char* data, std::size_t size);

#endif  // TABMIX_REPLACE_FILE_H_
