#include <cerrno>

#include "error_text.h"

// Not in every system's <errno.h>: a write over the user's quota, a file on an NFS server
// that has gone.
std::string_view system_error_text(int error) {
  if (error == EDQUOT) return "Disk quota exceeded";
  if (error == ESTALE) return "Stale file handle";
  return {};
}
