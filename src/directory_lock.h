// A lock that runs take on the directory of the files they work on, so that files one run
// writes together are never mixed with another run's. The system lets go of it when the run
// ends, however it ends, and it leaves nothing behind.

#ifndef TABMIX_DIRECTORY_LOCK_H_
#define TABMIX_DIRECTORY_LOCK_H_

#include <cstdint>

/// How a run holds the lock: alone, to replace files, or beside other readers, to read them.
enum class LockKind { exclusive, shared };

/// The lock of a directory as one run holds it.
struct DirectoryLock {
  std::intptr_t handle = -1;  ///< the system's: a descriptor or a mutex; -1 for none
};

/// Waits until no other run holds the lock of the directory that holds path (relative to
/// the current directory; on Windows UTF-8, by the names replace_file takes) in a way that
/// excludes this one, then takes it. On POSIX systems it is flock(2) on the directory, held
/// only while every signal but the faults is held back: one that arrives while the run
/// waits takes effect then, and one that arrives while it holds the lock once it has let go
/// of it, so that a run stopped or ended by a signal holds nothing another waits for. On
/// Windows it is a named mutex of the directory's identity, which a shared holder holds
/// alone too. Returns 0 with lock held, or the errno of the reason why no lock can be had
/// (a directory that cannot be opened, a file system that has no such lock) with lock
/// holding none and the signals as they were: the run then goes on without. One lock at a
/// time.
int lock_directory(const char* path, LockKind kind, DirectoryLock* lock);

/// Lets go of the lock, if one is held, and then lets through the signals held back.
void unlock_directory(DirectoryLock* lock);

#endif  // TABMIX_DIRECTORY_LOCK_H_
