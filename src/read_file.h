// Reading the start of a file, for comparing it with what a run would write.

#ifndef TABMIX_READ_FILE_H_
#define TABMIX_READ_FILE_H_

#include <cstddef>

/// Reads the first capacity bytes of the file at path (or all of it, when shorter) into
/// buffer and sets *size to their number. path is relative to the current directory, and
/// on Windows UTF-8, with the names that replace_file refuses refused alike (EINVAL, or
/// error_other_name for a short name).
/// Returns 0, or the errno of the step that failed: ENOENT when nothing has that name,
/// EISDIR for a directory.
int read_file_start(const char* path, char* buffer, std::size_t capacity, std::size_t* size);

#endif  // TABMIX_READ_FILE_H_
