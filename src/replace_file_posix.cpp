#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "output.h"
#include "replace_file.h"
#include "text.h"

namespace {

// Creates a new file with a name of its own in dir. The name is short, so that it fits
// wherever the target's name fits. Returns the descriptor, or -1 with errno set.
int create_temporary(int dir, mode_t mode, char (&name)[48]) {
  const auto pid = static_cast<unsigned>(getpid());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char* p = put_text(name, ".tabmix.");
    p = put_decimal(p, pid);
    p = put_text(p, ".");
    p = put_decimal(p, attempt);
    *p = '\0';
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Every signal except the faults the process raises on itself, which cannot wait. Held back
// while the temporary file exists, a signal that ends the process ends it afterwards.
sigset_t outside_signals() {
  sigset_t set;
  sigfillset(&set);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&set, fault);
  return set;
}

bool is_directory_name(const char* base) {
  return std::strcmp(base, "") == 0 || std::strcmp(base, ".") == 0 || std::strcmp(base, "..") == 0;
}

// Writes data to the new file fd, first giving it what is kept of the old file. Returns 0 or
// the errno of the step that failed.
int fill(int fd, const struct stat* old, const char* data, std::size_t size) {
  if (old != nullptr) {
    // The owner first: changing it clears the set-user-ID and set-group-ID bits. A process
    // that may not give the file away may still be able to give it the old group.
    if (fchown(fd, old->st_uid, old->st_gid) != 0)
      (void)fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    if (fchmod(fd, old->st_mode & 07777) != 0) return errno;
  }
  return write_all(fd, data, size) ? 0 : errno;
}

// Replaces base in dir, with the temporary file's lifetime inside a window of held signals.
int replace_in(int dir, const char* base, const char* data, std::size_t size) {
  if (is_directory_name(base)) return EISDIR;

  // An existing regular file is kept or replaced as opening it for writing would allow.
  struct stat old {};
  const bool keep = fstatat(dir, base, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  if (keep && faccessat(dir, base, W_OK, AT_EACCESS) != 0) return errno;

  const sigset_t held = outside_signals();
  sigset_t before;
  if (sigprocmask(SIG_BLOCK, &held, &before) != 0) return errno;

  int error = 0;
  char temporary[48];
  // Until its permissions are set, the new file is readable by its owner alone.
  const int fd = create_temporary(dir, keep ? 0600 : 0666, temporary);
  if (fd < 0) {
    error = errno;
  } else {
    error = fill(fd, keep ? &old : nullptr, data, size);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && renameat(dir, temporary, dir, base) != 0) error = errno;
    if (error != 0) unlinkat(dir, temporary, 0);
  }

  // A signal that arrived meanwhile takes effect here, with the directory in order.
  (void)sigprocmask(SIG_SETMASK, &before, nullptr);
  return error;
}

}  // namespace

int replace_file(char* path, const char* data, std::size_t size) {
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return replace_in(AT_FDCWD, path, data, size);

  *slash = '\0';
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *slash = '/';
  if (dir < 0) return errno;
  const int error = replace_in(dir, slash + 1, data, size);
  close(dir);
  return error;
}
