/*
 * Loops over write until the buffer is out; a size of zero succeeds without a call.
 */
#include <unistd.h>

#include <cerrno>

#include "output.h"

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      // Nothing was written: data and size still stand.
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {  // no progress and no reason: do not spin
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}
