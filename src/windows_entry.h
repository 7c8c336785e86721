// Entries of the file system as Windows finds them by name: by the long name, in any case,
// and by the 8.3 short name; and the full form of a path that reaches them by their own names.

#ifndef TABMIX_WINDOWS_ENTRY_H_
#define TABMIX_WINDOWS_ENTRY_H_

#include <cstddef>
#include <string_view>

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

/// A path in its full "\\?\" form, with what it was made from, all in one block from malloc
/// that begins at name.
struct ResolvedWindowsPath {
  wchar_t* name = nullptr;   ///< the path in UTF-16, with the file system's case for its
                             ///< directories
  wchar_t* full = nullptr;   ///< its full form, as make_full_windows_path (windows_names.h)
                             ///< writes it
  wchar_t* spare = nullptr;  ///< as much room as full has, for the caller's own use
  std::size_t dir_size = 0;  ///< the length of full's directory with the backslash after it
};

/// Resolves path (UTF-8, relative to the current directory, its components separated by '/'
/// or '\\') for the file system: refuses it with EINVAL where is_refused_windows_path
/// (windows_names.h) does, converts it to UTF-16, lets check_name refuse that (0 or an errno)
/// before anything is looked up, and makes its full form with make_full_windows_path, each
/// directory looked up with look_up_windows_directory. check_name must refuse a last component
/// that is empty, "." or "..". full and spare both have room characters more than the full
/// form may need. Returns 0 with *out set, out->name then to be freed with std::free by the
/// caller; or the errno of the step that failed (or error_other_name), with nothing to free.
int resolve_windows_path(const char* path, std::size_t room, int (*check_name)(const wchar_t* name),
                         ResolvedWindowsPath* out);

/// Warns "tabmix: warning: <doing> <existing>, named <path>" where the existing file at the
/// resolved path, looked up with look_up_windows_entry, has a name that differs from path
/// (its UTF-8 form, as given) in case: Windows reaches it all the same. Puts the file's own
/// name for the last component into resolved's name.
void warn_if_other_case(const ResolvedWindowsPath& resolved, const char* path,
                        std::string_view doing);

#endif  // TABMIX_WINDOWS_ENTRY_H_
