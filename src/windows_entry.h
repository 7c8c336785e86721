// Entries of the file system as Windows finds them by name: by the long name, in any case,
// and by the 8.3 short name.

#ifndef TABMIX_WINDOWS_ENTRY_H_
#define TABMIX_WINDOWS_ENTRY_H_

/// Looks up the entry at path, the full "\\?\" form of a path, and puts the name that the file
/// system has for it in place of path's last component where they differ only in case.
/// Windows' file systems match a name against each entry's long name and its 8.3 short name,
/// in any case, and the "\\?\" form does not stop it: an entry found by another name than
/// its long one is refused with error_other_name (error_text.h), or a short name would
/// reach a file that was not named. Returns 0 with *attributes set to the entry's
/// attributes, or the errno of the failure (ENOENT for no entry).
int look_up_windows_entry(wchar_t* path, unsigned long* attributes);

/// Looks up the directory at path as look_up_windows_entry does: 0 for a directory, or the
/// errno that says why it is none (ENOTDIR for a file).
int look_up_windows_directory(wchar_t* path);

#endif  // TABMIX_WINDOWS_ENTRY_H_
