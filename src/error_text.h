// The program's own words for the errors its calls report, so that a message has the same
// bytes whatever C library the program was built with.

#ifndef TABMIX_ERROR_TEXT_H_
#define TABMIX_ERROR_TEXT_H_

#include <cstddef>
#include <string_view>

// The program's own error numbers, beside the errno values (which are positive): each
// failure its own number.

/// A name that the file system takes for an entry that has another name, as it takes an 8.3
/// short name for the long one.
constexpr int error_other_name = -1;
/// Something other than a regular file, which read_file_start does not open.
constexpr int read_not_regular = -2;
/// No file without a name to be had here (on POSIX systems): a replacement writes a named
/// temporary file instead.
constexpr int no_unnamed_file = -3;

/// Room for the text of an error number that has no words.
constexpr std::size_t error_text_size = 32;

/// What went wrong, in words of the program's own for each errno value that its calls can
/// report (and for error_other_name): "Permission denied" for EACCES, whatever the C
/// library calls it. Any other number gives "Unknown error " and the number, written into
/// buffer.
std::string_view error_text(int error, char (&buffer)[error_text_size]);

/// The words for the errno values that only this system has (EDQUOT, ESTALE on POSIX
/// systems), or an empty text; error_text asks it for the numbers it does not know.
std::string_view system_error_text(int error);

#endif  // TABMIX_ERROR_TEXT_H_
