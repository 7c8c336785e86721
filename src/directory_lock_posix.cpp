#include <fcntl.h>
#include <sys/file.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "directory_lock.h"
#include "text.h"

namespace {

// The signal mask from before the lock was taken, which unlock_directory restores.
sigset_t mask_before;

// Takes the lock of the open directory dir with every signal but the faults held back,
// waiting for another holder with them let through, so that a signal that ends or stops
// the run takes effect while it holds nothing. Returns 0 with the lock held and the signals
// held back, or the errno of the failure with the mask as it was.
int take_lock(int dir, LockKind kind) {
  sigset_t held;
  sigfillset(&held);
  constexpr int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
  for (const int fault : faults) sigdelset(&held, fault);
  if (sigprocmask(SIG_BLOCK, &held, &mask_before) != 0) return errno;
  const int operation = (kind == LockKind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  // Another run holds the lock for as long as it takes to write two files: it is looked for
  // again after 1 ms, then after twice as long each time, up to 32 ms.
  timespec wait{0, 1000000};
  while (flock(dir, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      const int error = errno;
      (void)sigprocmask(SIG_SETMASK, &mask_before, nullptr);
      return error;
    }
    (void)pselect(0, nullptr, nullptr, nullptr, &wait, &mask_before);
    if (wait.tv_nsec < 32000000) wait.tv_nsec *= 2;
  }
  return 0;
}

}  // namespace

int lock_directory(const char* path, LockKind kind, DirectoryLock* lock) {
  lock->handle = -1;
  // The directory: what comes before the last slash, "/" for nothing, "." without one.
  const char* slash = std::strrchr(path, '/');
  int dir = -1;
  if (slash == nullptr || slash == path) {
    dir = open(slash == nullptr ? "." : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    Text name;
    name << slice(path, 0, static_cast<std::size_t>(slash - path));
    if (name.failed()) return ENOMEM;
    dir = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dir < 0) return errno;
  if (const int error = take_lock(dir, kind); error != 0) {
    (void)close(dir);
    return error;
  }
  lock->handle = dir;
  return 0;
}

void unlock_directory(DirectoryLock* lock) {
  if (lock->handle < 0) return;
  // Closing the only descriptor of the directory's open file lets go of the lock; then a
  // signal held back meanwhile takes effect.
  (void)close(static_cast<int>(lock->handle));
  lock->handle = -1;
  (void)sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}
