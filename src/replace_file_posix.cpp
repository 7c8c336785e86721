#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "error_text.h"
#include "output.h"
#include "replace_file.h"
#include "text.h"

namespace {

// The temporary name of the given attempt: short, so that it fits wherever the target's
// name fits, and the process's own.
void temporary_name(unsigned attempt, char (&name)[48]) {
  char* p = put_text(name, ".tabmix.");
  p = put_decimal(p, static_cast<unsigned>(getpid()));
  p = put_text(p, ".");
  p = put_decimal(p, attempt);
  *p = '\0';
}

constexpr unsigned temporary_attempts = 100;

// The first attempt that this process has not given to a file of its own: the names before
// it may be its files', named or to be named (a pair's two new files and an old one kept
// aside), and are not tried again.
unsigned next_attempt = 0;

// Records that the process has given the name of attempt to a file.
void take_attempt(unsigned attempt) {
  if (attempt >= next_attempt) next_attempt = attempt + 1;
}

// Creates a new file under a temporary name in dir, never opening one that exists already.
// Returns the descriptor, or -1 with errno set.
int create_temporary(int dir, mode_t mode, char (&name)[48]) {
  for (unsigned attempt = next_attempt; attempt < temporary_attempts; ++attempt) {
    temporary_name(attempt, name);
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) take_attempt(attempt);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Files without a name are Linux's: it has them on most of its file systems. Elsewhere
// these calls fail, and the named temporary file does their work.
#ifdef O_TMPFILE

// Creates a file without a name in dir, which the system removes when its descriptor is
// closed, so that not even SIGKILL can leave it behind. Returns the descriptor, or -1 with
// errno set.
int create_unnamed(int dir, mode_t mode) {
  return openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Links the file open as fd to name in dir by its descriptor, which the kernel allows to
// privileged processes and, since Linux 6.10, to the file's opener; ENOENT where it does not.
int link_descriptor(int fd, int dir, const char* name) {
  return linkat(fd, "", dir, name, AT_EMPTY_PATH);
}

#else

int create_unnamed(int, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

int link_descriptor(int, int, const char*) {
  errno = ENOENT;
  return -1;
}

#endif

// Swapping two names in one step is Linux's too (glibc 2.28 declares it); elsewhere the old
// file is linked to a name of its own before the new one is renamed onto its path.
#ifdef RENAME_EXCHANGE

// Swaps the entries from and to of dir in one step, where the file system can (EINVAL where
// it cannot, ENOSYS before Linux 3.15).
int exchange(int dir, const char* from, const char* to) {
  return renameat2(dir, from, dir, to, RENAME_EXCHANGE);
}

#else

int exchange(int, const char*, const char*) {
  errno = ENOSYS;
  return -1;
}

#endif

// The first temporary name that is free in dir now. Looked up while the file is still
// being written, a free name is also known to the kernel as such when the file is linked to
// it, which makes the link quicker: on ext4, by a third.
unsigned first_free_attempt(int dir) {
  char name[48];
  unsigned attempt = next_attempt;
  for (struct stat st{}; attempt < temporary_attempts; ++attempt) {
    temporary_name(attempt, name);
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      break;  // ENOENT, or for the link to tell
  }
  // Kept for the file until it is named, which may be after another file is.
  take_attempt(attempt);
  return attempt;
}

// Gives the unnamed file fd a temporary name in dir, from the given attempt on, by its
// descriptor or else through its entry in /proc; linkat refuses an existing name, and the
// next one is tried. Of the steps during which SIGKILL would leave the name behind, the
// link takes longest: the quicker way comes first. Returns 0 or the errno of the link that
// failed.
int name_unnamed(int fd, int dir, unsigned attempt, char (&name)[48]) {
  char self[32];
  *put_decimal(put_text(self, "/proc/self/fd/"), static_cast<unsigned>(fd)) = '\0';
  for (; attempt < temporary_attempts; ++attempt) {
    temporary_name(attempt, name);
    if (link_descriptor(fd, dir, name) == 0 ||
        (errno == ENOENT && linkat(AT_FDCWD, self, dir, name, AT_SYMLINK_FOLLOW) == 0)) {
      take_attempt(attempt);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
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

// Writes data to the new file fd, then gives it what is kept of the old file. Returns 0 or
// the errno of the step that failed.
int fill(int fd, const struct stat* old, const char* data, std::size_t size) {
  if (!write_all(fd, data, size)) return errno;
  if (old == nullptr) return 0;
  // The owner, then the mode: changing the owner clears the set-user-ID and set-group-ID
  // bits, and so does a write by a process without privileges. A process that may not give
  // the file away may still be able to give it the old group; where it may do neither, the
  // file stays its own.
  if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    if (errno != EPERM) return errno;
    if (fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0 && errno != EPERM) return errno;
  }
  return fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

struct Replacement {
  int dir = AT_FDCWD;          // the directory of the path, open, or the current one
  const char* base = nullptr;  // the path's last component, in path
  int unnamed = -1;            // the new file while it has no name: open, written in full
  unsigned free_attempt = 0;   // the first temporary name that was free as it was written
  char temporary[48] = {};     // the new file's name until it is renamed onto the path
  bool named = false;          // temporary names the new file
  // What the named temporary file is written with where the unnamed one gets no name.
  const char* data = nullptr;
  std::size_t size = 0;
  mode_t mode = 0;
  struct stat old {};
  bool keep = false;     // the new file takes the old one's owner and mode
  bool existed = false;  // the path named something before
  bool committed = false;
  char aside[48] = {};  // the old file's other name while it is kept aside
  bool kept_aside = false;
  int keep_error = EINVAL;  // why the old file could not be kept aside
  char* path = nullptr;     // a copy of the path, in the same block
};

namespace {

// Opens the directory of file's path, and points base at the path's last component.
// Returns 0 or the errno of the failure.
int open_directory(Replacement* file) {
  char* slash = std::strrchr(file->path, '/');
  if (slash == nullptr) {
    file->base = file->path;
    return 0;
  }
  *slash = '\0';
  const int dir = open(file->path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int error = errno;
  *slash = '/';
  file->base = slash + 1;
  if (dir < 0) return error;
  file->dir = dir;
  return 0;
}

// Writes the new file in a file without a name, which keeps none until commit_replacement
// gives it one just before its rename. Returns 0, the errno of the step that failed, or
// no_unnamed_file when the system cannot create such a file.
int write_unnamed(Replacement* file, mode_t mode, const struct stat* old, const char* data,
                  std::size_t size) {
  // Whatever the reason for a refusal, the named temporary file meets it again and reports
  // it, as it did before there were unnamed files.
  const int fd = create_unnamed(file->dir, mode);
  if (fd < 0) return no_unnamed_file;
  file->unnamed = fd;
  file->free_attempt = first_free_attempt(file->dir);
  return fill(fd, old, data, size);
}

// Writes the new file under a temporary name from the start. Returns 0 or the errno of the
// step that failed.
int write_named(Replacement* file, mode_t mode, const struct stat* old, const char* data,
                std::size_t size) {
  const int fd = create_temporary(file->dir, mode, file->temporary);
  if (fd < 0) return errno;
  file->named = true;
  const int error = fill(fd, old, data, size);
  if (close(fd) != 0 && error == 0) return errno;
  return error;
}

// Writes the new file beside the path, complete, after the refusals. Returns 0 or the errno
// of the step that failed.
int write_new(Replacement* file, const char* data, std::size_t size) {
  if (is_directory_name(file->base)) return EISDIR;

  // An existing regular file is kept or replaced as opening it for writing would allow; a
  // directory is in the way before anything is written.
  struct stat old {};
  if (fstatat(file->dir, file->base, &old, AT_SYMLINK_NOFOLLOW) == 0) {
    file->existed = true;
  } else if (errno != ENOENT) {
    return errno;
  }
  if (file->existed && S_ISDIR(old.st_mode)) return EISDIR;
  const bool keep = file->existed && S_ISREG(old.st_mode);
  if (keep && faccessat(file->dir, file->base, W_OK, AT_EACCESS) != 0) return errno;

  // Until it has the old file's permissions, the new file is readable by its owner alone.
  const mode_t mode = keep ? 0600 : 0666;
  const struct stat* kept = keep ? &old : nullptr;
  file->data = data;
  file->size = size;
  file->mode = mode;
  file->old = old;
  file->keep = keep;
  int error = write_unnamed(file, mode, kept, data, size);
  if (error == no_unnamed_file) error = write_named(file, mode, kept, data, size);
  return error;
}

// Gives the new file, written without a name, its temporary name; where it can get none (no
// /proc), the named temporary file is written instead. Returns 0 or the errno of the step
// that failed.
int name_new(Replacement* file) {
  const int fd = file->unnamed;
  file->unnamed = -1;
  int error = name_unnamed(fd, file->dir, file->free_attempt, file->temporary);
  file->named = error == 0;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != ENOENT) return error;
  return write_named(file, file->mode, file->keep ? &file->old : nullptr, file->data, file->size);
}

// Links the old file to a free temporary name, so that it can be put back. Where the file
// system makes no such link, keep_error tells why.
void keep_aside(Replacement* file) {
  for (unsigned attempt = next_attempt; attempt < temporary_attempts; ++attempt) {
    temporary_name(attempt, file->aside);
    // Of a symbolic link, the link itself.
    if (linkat(file->dir, file->base, file->dir, file->aside, 0) == 0) {
      take_attempt(attempt);
      file->kept_aside = true;
      return;
    }
    if (errno != EEXIST) {
      file->keep_error = errno;
      return;
    }
  }
  file->keep_error = EEXIST;
}

// The signal mask from before begin_replacements.
sigset_t mask_before;

}  // namespace

int begin_replacements() {
  const sigset_t held = outside_signals();
  return sigprocmask(SIG_BLOCK, &held, &mask_before) == 0 ? 0 : errno;
}

void end_replacements() {
  // A signal that arrived meanwhile takes effect here, with the directory in order.
  (void)sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

int prepare_replacement(const char* path, const char* data, std::size_t size, Replacement** out) {
  *out = nullptr;
  const std::size_t path_size = std::strlen(path) + 1;
  void* block = std::malloc(sizeof(Replacement) + path_size);
  if (block == nullptr) return ENOMEM;
  auto* file = new (block) Replacement;
  file->path = static_cast<char*>(block) + sizeof(Replacement);
  std::memcpy(file->path, path, path_size);
  int error = open_directory(file);
  if (error == 0) error = write_new(file, data, size);
  if (error != 0) {
    end_replacement(file);
    return error;
  }
  *out = file;
  return 0;
}

int commit_replacement(Replacement* file, bool keep_old) {
  if (file->unnamed >= 0) {
    if (const int error = name_new(file); error != 0) return error;
  }
  // The old file takes the temporary name as the new one takes the path, in one step where
  // the file system swaps two names; else it is linked to a name of its own first.
  if (keep_old && file->existed) {
    if (exchange(file->dir, file->temporary, file->base) == 0) {
      std::memcpy(file->aside, file->temporary, sizeof file->aside);
      file->kept_aside = true;
      file->named = false;
      file->committed = true;
      return 0;
    }
    keep_aside(file);
  }
  if (renameat(file->dir, file->temporary, file->dir, file->base) != 0) return errno;
  file->named = false;
  file->committed = true;
  return 0;
}

int restore_replacement(Replacement* file) {
  if (!file->committed) return 0;
  if (file->kept_aside) {
    if (renameat(file->dir, file->aside, file->dir, file->base) != 0) return errno;
    file->kept_aside = false;
  } else if (!file->existed) {
    if (unlinkat(file->dir, file->base, 0) != 0) return errno;
  } else {
    return file->keep_error;
  }
  file->committed = false;
  return 0;
}

void end_replacement(Replacement* file) {
  if (file == nullptr) return;
  if (file->unnamed >= 0) (void)close(file->unnamed);
  if (file->named) (void)unlinkat(file->dir, file->temporary, 0);
  if (file->kept_aside) (void)unlinkat(file->dir, file->aside, 0);
  if (file->dir != AT_FDCWD) (void)close(file->dir);
  file->~Replacement();
  std::free(file);
}
