// Names that Windows would read as something other than the file they spell.

#ifndef TABMIX_WINDOWS_NAMES_H_
#define TABMIX_WINDOWS_NAMES_H_

#include <string_view>

/// Tells whether Windows would turn path (relative, in UTF-8, its components separated by
/// '/' or '\\') into another name or into something that is not a file: a component ending
/// in a dot or a space (trimmed off by the system), a reserved device name with or without
/// an extension (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 and the superscript COM and LPT
/// digits, CONIN$, CONOUT$, in any case), a colon (drive letters and alternate data
/// streams), or a character that file names may not hold (<>"|?* and control characters).
/// The components "." and ".." are directories, not names, and are not refused.
bool is_refused_windows_path(std::string_view path);

#endif  // TABMIX_WINDOWS_NAMES_H_
