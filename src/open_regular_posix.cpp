#include "open_regular.h"

// Without a way to open again a file opened by its path alone, the name is opened again.
int open_regular(const char* path, int flags, int* fd) {
  return open_regular_by_name(path, flags, fd);
}
