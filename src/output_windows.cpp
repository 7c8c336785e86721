#include <io.h>
#include <windows.h>

#include <cerrno>

#include "output.h"
#include "windows_error.h"

namespace {

// The handle behind a descriptor. Standard output and error are taken from the process
// itself, so that they work whether or not the C runtime set its descriptors up for them.
HANDLE handle_of(int fd) {
  if (fd == standard_output) return GetStdHandle(STD_OUTPUT_HANDLE);
  if (fd == standard_error) return GetStdHandle(STD_ERROR_HANDLE);
  // The C runtime hands its handles out as integers.
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

// The bytes go to the handle as they are: no C runtime text mode turns "\n" into "\r\n",
// so the output is the same as on other systems.
bool write_all(int fd, const char* data, std::size_t size) {
  const HANDLE handle = handle_of(fd);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  while (size > 0) {
    constexpr std::size_t max_chunk = 1 << 30;
    const auto chunk = static_cast<DWORD>(size < max_chunk ? size : max_chunk);
    DWORD written = 0;
    if (WriteFile(handle, data, chunk, &written, nullptr) == 0) {
      errno = errno_of(GetLastError());
      return false;
    }
    if (written == 0) {  // no progress and no reason: do not spin
      errno = EIO;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}
