#include <cerrno>

#include "error_text.h"

// Not in every system's <errno.h>: a write over the user's quota, a file on an NFS server
// that has gone; and Linux's own, a file system found damaged, an encrypted directory
// whose key is not loaded.
std::string_view system_error_text(int error) {
  if (error == EDQUOT) return "Disk quota exceeded";
  if (error == ESTALE) return "Stale file handle";
#ifdef EUCLEAN
  if (error == EUCLEAN) return "Structure needs cleaning";
#endif
#ifdef ENOKEY
  if (error == ENOKEY) return "Required key not available";
#endif
  return {};
}
