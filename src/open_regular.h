// Opening a file for reading only when it is a regular file, whatever takes its name's place
// meanwhile: a fifo would wait for a writer, and a device may do anything when opened (a
// tape rewinds). POSIX systems only.

#ifndef TABMIX_OPEN_REGULAR_H_
#define TABMIX_OPEN_REGULAR_H_

/// Opens the file at path for reading, following a symbolic link, when it is a regular
/// file, with flags (O_NOATIME, say) added, and without them where the system refuses them
/// with EPERM. On Linux the name is opened with O_PATH, which opens nothing for reading, and
/// only a regular file is opened again through /proc/self/fd: nothing else is ever opened.
/// Where that cannot be done (no /proc) and on other systems, open_regular_by_name does it.
/// Returns 0 with *fd open, read_not_regular (read_file.h) for anything else, or the errno
/// of the step that failed.
int open_regular(const char* path, int flags, int* fd);

/// open_regular by the name alone: it is looked at, then opened with O_NONBLOCK and
/// O_NOCTTY, and with O_NOFOLLOW unless it was a symbolic link, and the open file is looked
/// at again before anything is read. What takes the name's place between the two is opened,
/// without waiting for a writer and never as a terminal, but not read: a device put there
/// (or in the place of a symbolic link's target) in that window is opened.
int open_regular_by_name(const char* path, int flags, int* fd);

#endif  // TABMIX_OPEN_REGULAR_H_
