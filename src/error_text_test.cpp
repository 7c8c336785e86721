/*
 * Compares error_text with fixed words for errno values, for the program's own error_other_name
 * and for numbers that have no words.
 */
#include "error_text.h"

#include <cerrno>
#include <string>

#include "gtest/gtest.h"

namespace {

// The last rows reach the numeric fallback: zero, a large positive number and the lowest int,
// written as -2147483647 - 1 because 2147483648 does not fit an int. EOPNOTSUPP and ENOTSUP expect
// the same words, so the test holds whether or not they share a number.
TEST(ErrorText, IsTheProgramsOwnWhateverTheCLibrary) {
  // The bytes every build prints, glibc's and musl's, msvcrt's and the UCRT's, whose own
  // words differ for most of these.
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EPERM, "Operation not permitted"},
      {ENOENT, "No such file or directory"},
      {EIO, "Input/output error"},
      {EBADF, "Bad file descriptor"},
      {ENOMEM, "Cannot allocate memory"},
      {EACCES, "Permission denied"},
      {EBUSY, "Device or resource busy"},
      {EEXIST, "File exists"},
      {EXDEV, "Invalid cross-device link"},
      {ENOTDIR, "Not a directory"},
      {EISDIR, "Is a directory"},
      {EINVAL, "Invalid argument"},
      {EMFILE, "Too many open files"},
      {ETXTBSY, "Text file busy"},
      {EFBIG, "File too large"},
      {ENOSPC, "No space left on device"},
      {EROFS, "Read-only file system"},
      {EMLINK, "Too many links"},
      {EPIPE, "Broken pipe"},
      {ERANGE, "Numerical result out of range"},
      {ENAMETOOLONG, "File name too long"},
      {ENOTEMPTY, "Directory not empty"},
      {ELOOP, "Too many levels of symbolic links"},
      {EILSEQ, "Illegal byte sequence"},
      {EOPNOTSUPP, "Operation not supported"},
      {ENOTSUP, "Operation not supported"},
      {ETIMEDOUT, "Connection timed out"},
      {ENOTCONN, "Transport endpoint is not connected"},
      {error_other_name, "Another name of an existing file or directory"},
      {0, "Unknown error 0"},
      {123456, "Unknown error 123456"},
      {-2147483647 - 1, "Unknown error -2147483648"},
  };
  for (const auto& c : cases) {
    char buffer[error_text_size];
    // The view may point into buffer, so it is used up within the same pass of the loop; making it
    // a std::string compares the characters, not the addresses.
    EXPECT_EQ(std::string(error_text(c.error, buffer)), c.text) << c.error;
  }
}

}  // namespace
