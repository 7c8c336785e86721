// Replacing files whole: readers, interruptions and failures see the old file or the new
// one, never a part of either; and files replaced together, each written in full before any
// of them takes its place, with the old one kept until all are in place.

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
/// component is empty, "." or ".." fails with EISDIR, and so does a directory at path.
/// path may be modified during the call and is restored.
int replace_file(char* path, const char* data, std::size_t size);

// Files replaced together, as replace_file replaces one, in three steps: each is prepared
// (written in full: where the system has files without a name, in one that gets its
// temporary name only as it is committed; elsewhere under a temporary name), then each is
// committed (named, then renamed onto its path), the old file of each but the last kept
// aside, so that all can be put back when a later one fails. So each file has a name of its
// own only from just before its rename, as one replaced alone. Between begin_replacements
// and end_replacements:
//
//   prepare_replacement each; commit_replacement each, keeping the old files of all but the
//   last; on a failure, restore_replacement those committed; end_replacement each.

/// Holds back what would end the process from outside while temporary files exist, as
/// replace_file does for its own: on POSIX systems every signal but the faults, on Windows
/// the console's control events. What arrived meanwhile takes effect in end_replacements,
/// or, where a directory lock (directory_lock.h) holds the signals back too, once it is let
/// go of.
/// Returns 0 or the errno of the failure, with nothing held back.
int begin_replacements();
/// Ends what begin_replacements began.
void end_replacements();

/// A file written in full beside the path it is to replace.
struct Replacement;

/// Writes the size bytes of data to a new temporary file beside path, complete, with what
/// it keeps of the file at path, as replace_file does, and refuses what replace_file
/// refuses; on Windows it warns here of a name in another case. data stays as it is until
/// commit_replacement, which writes it again where a file without a name gets none (Linux
/// without /proc). Returns 0 with *out set, or the errno of the step that failed with *out
/// nullptr and nothing left behind.
int prepare_replacement(const char* path, const char* data, std::size_t size, Replacement** out);

/// Gives the prepared file its temporary name where it has none yet, then renames it onto
/// its path. With keep_old, what the path named before (if anything) keeps a temporary name
/// of its own, so that restore_replacement can put it back: on Linux the two names are
/// swapped in one step where the file system can, else the old file is first linked to
/// one; where the file system makes no such link, the replacement goes on without it.
/// Returns 0, or the errno of the failure with the path as it was.
int commit_replacement(Replacement* file, bool keep_old);

/// Puts back what the path of a file committed with keep_old named before: the old file, or
/// nothing where there was none. Returns 0, or the errno of the failure (that of the link,
/// where none could be made) with the new file left in place.
int restore_replacement(Replacement* file);

/// Removes what is left of the replacement (the temporary file of one not committed, the
/// old file kept aside) and frees it. file may be nullptr.
void end_replacement(Replacement* file);

#endif  // TABMIX_REPLACE_FILE_H_
