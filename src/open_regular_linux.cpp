#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "open_regular.h"
#include "read_file.h"
#include "text.h"

int open_regular(const char* path, int flags, int* fd) {
  *fd = -1;
  // The file itself, not opened for reading: a fifo does not wait, a device's driver is not
  // called. What it is then is what is read, whatever takes its name afterwards.
  const int file = open(path, O_PATH | O_CLOEXEC);
  if (file < 0) return errno;
  struct stat st {};
  int error = fstat(file, &st) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(st.st_mode)) error = read_not_regular;
  if (error == 0) {
    char self[32];
    *put_decimal(put_text(self, "/proc/self/fd/"), static_cast<unsigned>(file)) = '\0';
    constexpr int read_flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    *fd = open(self, read_flags | flags);
    if (*fd < 0 && errno == EPERM && flags != 0) *fd = open(self, read_flags);
    if (*fd < 0) error = errno;
  }
  (void)close(file);
  // No /proc: the name is opened again.
  if (error == ENOENT) return open_regular_by_name(path, flags, fd);
  return error;
}
