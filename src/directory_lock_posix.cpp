#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "directory_lock.h"

int lock_directory(const char* path, LockKind kind, DirectoryLock* lock) {
  lock->handle = -1;
  // The directory: what comes before the last slash, "/" for nothing, "." without one.
  const char* slash = std::strrchr(path, '/');
  int dir = -1;
  if (slash == nullptr || slash == path) {
    dir = open(slash == nullptr ? "." : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    const auto size = static_cast<std::size_t>(slash - path);
    char* name = static_cast<char*>(std::malloc(size + 1));
    if (name == nullptr) return ENOMEM;
    std::memcpy(name, path, size);
    name[size] = '\0';
    dir = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::free(name);
  }
  if (dir < 0) return errno;
  // A run waits for another, which holds the lock for as long as it takes to write two
  // files. A signal that ends the run ends it while it waits, with nothing written.
  while (flock(dir, kind == LockKind::shared ? LOCK_SH : LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    (void)close(dir);
    return error;
  }
  lock->handle = dir;
  return 0;
}

void unlock_directory(DirectoryLock* lock) {
  // Closing the only descriptor of the directory's open file lets go of the lock.
  if (lock->handle >= 0) (void)close(static_cast<int>(lock->handle));
  lock->handle = -1;
}
