#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "read_file.h"

int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size) {
  // Without O_NONBLOCK a fifo of that name would wait for a writer.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  int error = 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) error = errno;
  if (error == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
  std::size_t got = 0;
  while (error == 0 && got < capacity) {
    const ssize_t n = read(fd, buffer + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno == EAGAIN ? 0 : errno;  // an empty fifo holds nothing
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  *size = got;
  return error;
}
