#include "error_text.h"

#include <cerrno>

#include "text.h"

namespace {

struct ErrorWords {
  int error;
  std::string_view text;
};

// Where two names have one number (EOPNOTSUPP and ENOTSUP on Linux, EAGAIN and EWOULDBLOCK),
// the first entry answers.
constexpr ErrorWords texts[] = {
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
    // From file systems over a network or in user space: a server that does not answer, a
    // FUSE mount whose process has gone.
    {ETIMEDOUT, "Connection timed out"},
    {ENOTCONN, "Transport endpoint is not connected"},
};

}  // namespace

std::string_view error_text(int error, char (&buffer)[error_text_size]) {
  for (const ErrorWords& entry : texts)
    if (entry.error == error) return entry.text;
  if (const std::string_view text = system_error_text(error); !text.empty()) return text;
  const char* end = put_text(put_text(buffer, "Unknown error "), Decimal(error).view());
  return {buffer, static_cast<std::size_t>(end - buffer)};
}
