// Names as Windows reads them: those it would take for something other than the file they
// spell, and the full form of a path, in which it takes names as they are.

#ifndef TABMIX_WINDOWS_NAMES_H_
#define TABMIX_WINDOWS_NAMES_H_

#include <cstddef>
#include <string_view>

/// Tells whether Windows would turn path (relative, in UTF-8, its components separated by
/// '/' or '\\') into another name or into something that is not a file: a component ending
/// in a dot or a space (trimmed off by the system), a reserved device name with or without
/// an extension (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 and the superscript COM and LPT
/// digits, CONIN$, CONOUT$, in any case), a colon (drive letters and alternate data
/// streams), or a character that file names may not hold (<>"|?* and control characters).
/// The components "." and ".." are directories, not names, and are not refused.
bool is_refused_windows_path(std::string_view path);

/// Returns EISDIR when the last component of name (zero-terminated UTF-16 on Windows;
/// components separated by '/' or '\\') is empty, "." or "..", which stand for
/// directories rather than a file; 0 otherwise.
int refuse_directory_component(const wchar_t* name);

/// How the name that the file system reports for an existing entry, its long name, stands to
/// the component of a path that found it.
enum class EntryName {
  same,        ///< the component itself
  other_case,  ///< the component but for case, which Windows' file systems ignore
  other_name,  ///< another name: the component is an alias of the entry, as its 8.3 short
               ///< name is (BW_L~R10 for bw_longtablename), so it names another file
};

/// Compares the component given with the name reported for the entry it found.
/// equal_ignoring_case compares two names of the same length as the file system does.
EntryName compare_entry_name(std::wstring_view given, std::wstring_view reported,
                             bool (*equal_ignoring_case)(std::wstring_view, std::wstring_view));

/// What the full form of a path may add to the lengths of the directory and the name it is
/// made of: the longest prefix, "\\?\UNC\".
constexpr std::size_t full_windows_path_extra = 8;

/// Writes to out the full form of name, a path relative to the directory cwd (zero-terminated
/// UTF-16 on Windows; components separated by '/' or '\\'): "\\?\" and cwd ("\\?\UNC\"
/// and the share for a cwd "\\server\share\..."), then name's components, with "." and
/// ".." resolved as POSIX systems resolve them. Windows takes a path of that form as it is,
/// without rewriting its names, and at any length. look_up(path) is asked about each
/// directory of name that another component follows, and gives 0 for a directory, or the
/// errno that ends the resolution (ENOENT, ENOTDIR); ".." never leaves cwd's drive or share.
/// look_up may put the entry's own name, of the same length, in place of path's last
/// component (its case, as the file system has it); name then gets it too.
/// The last component of name must be a name (not empty, "." or ".."). out has room for
/// full_windows_path_extra characters more than cwd and name hold, terminating zeros
/// included. Sets *dir_size to the length of the result's directory with the backslash after
/// it. Returns 0 or the errno from directory_error.
int make_full_windows_path(const wchar_t* cwd, wchar_t* name, int (*look_up)(wchar_t* path),
                           wchar_t* out, std::size_t* dir_size);

#endif  // TABMIX_WINDOWS_NAMES_H_
