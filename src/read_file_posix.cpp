#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "read_file.h"

namespace {

// Linux leaves a file's access time alone for a process that opens it with O_NOATIME,
// which it allows to the file's owner (and to privileged processes). Elsewhere reading
// goes as the file system's mount options say.
#ifdef O_NOATIME
constexpr int no_access_time = O_NOATIME;
#else
constexpr int no_access_time = 0;
#endif

}  // namespace

int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size) {
  *size = 0;
  // Opening a fifo would wait for a writer, and opening a device may do anything (a tape
  // rewinds): only a regular file is opened.
  struct stat st {};
  if (stat(path, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return read_not_regular;
  // O_NONBLOCK, in case a fifo took the file's place since: no wait for a writer.
  constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = open(path, flags | no_access_time);
  if (fd < 0 && errno == EPERM && no_access_time != 0) fd = open(path, flags);
  if (fd < 0) return errno;
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  if (error == 0 && !S_ISREG(st.st_mode)) error = read_not_regular;
  std::size_t got = 0;
  while (error == 0 && got < capacity) {
    const ssize_t n = read(fd, buffer + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  *size = got;
  return error;
}
