#include "error_text.h"

#include <cerrno>
#include <string>

#include "gtest/gtest.h"

namespace {

// The words of every error number the program has words for, as its messages show them:
// the bytes every build prints, glibc's and musl's, msvcrt's and the UCRT's, whose own words
// differ for most of these.
const struct {
  int error;
  const char* text;
} known[] = {
    {error_other_name, "Another name of an existing file or directory"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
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
    {EOVERFLOW, "Value too large for defined data type"},
    {EILSEQ, "Illegal byte sequence"},
    {EOPNOTSUPP, "Operation not supported"},
    {ENOTSUP, "Operation not supported"},
    {ETIMEDOUT, "Connection timed out"},
    {ENOTCONN, "Transport endpoint is not connected"},
};

TEST(ErrorText, IsTheProgramsOwnWhateverTheCLibrary) {
  for (const auto& c : known) {
    char buffer[error_text_size];
    EXPECT_EQ(std::string(error_text(c.error, buffer)), c.text) << c.error;
  }
}

TEST(ErrorText, GivesEveryOtherNumberAsUnknownWithTheNumber) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {0, "Unknown error 0"},
      {123456, "Unknown error 123456"},
      {-2, "Unknown error -2"},
      {-2147483647 - 1, "Unknown error -2147483648"},
      {2147483647, "Unknown error 2147483647"},
  };
  for (const auto& c : cases) {
    char buffer[error_text_size];
    EXPECT_EQ(std::string(error_text(c.error, buffer)), c.text) << c.error;
  }
}

TEST(ErrorText, HasNoWordsBeyondThoseListedHere) {
  // Every number that some system's errno may hold: one with words that are neither in the
  // list above nor this system's own (whose test lists them) could change them unseen.
  for (int error = -1; error <= 4096; ++error) {
    if (!system_error_text(error).empty()) continue;
    char buffer[error_text_size];
    const std::string text(error_text(error, buffer));
    if (text == "Unknown error " + std::to_string(error)) continue;
    bool listed = false;
    for (const auto& c : known) listed = listed || c.error == error;
    EXPECT_TRUE(listed) << error << " has the words \"" << text << "\", which no test shows";
  }
}

}  // namespace
