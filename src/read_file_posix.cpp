#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "open_regular.h"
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

int open_regular_by_name(const char* path, int flags, int* fd) {
  *fd = -1;
  struct stat st {};
  if (lstat(path, &st) != 0) return errno;
  const bool link = S_ISLNK(st.st_mode);
  if (link && stat(path, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return read_not_regular;
  // O_NONBLOCK, in case a fifo took the file's place since: no wait for a writer. And a
  // symbolic link put in the place of a file is not followed.
  const int read_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (link ? 0 : O_NOFOLLOW);
  *fd = open(path, read_flags | flags);
  if (*fd < 0 && errno == EPERM && flags != 0) *fd = open(path, read_flags);
  if (*fd < 0) return errno == ELOOP && !link ? read_not_regular : errno;
  // What was opened is read only if it is a regular file.
  int error = fstat(*fd, &st) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(st.st_mode)) error = read_not_regular;
  if (error != 0) {
    (void)close(*fd);
    *fd = -1;
  }
  return error;
}

int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size) {
  *size = 0;
  int fd = -1;
  int error = open_regular(path, no_access_time, &fd);
  if (error != 0) return error;
  std::size_t got = 0;
  while (got < capacity) {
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
