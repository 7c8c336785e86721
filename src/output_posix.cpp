#include <unistd.h>

#include <cerrno>

#include "output.h"
#include "text.h"

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {  // no progress and no reason: do not spin
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

namespace {

// What a usage error ends with, as GNU programs print it.
constexpr std::string_view usage_trailer = "Try 'tabmix --help' for more information.\n";

// Nothing useful can be done when standard error itself fails.
void write_to_standard_error(std::string_view message) {
  (void)write_all(STDERR_FILENO, message.data(), message.size());
}

}  // namespace

// One write, so that the message is not interleaved with another process's.
void diagnose(std::initializer_list<std::string_view> parts) {
  auto write = write_to_standard_error;
  write_message(parts, {}, PieceSink(write));
}

void diagnose_usage(std::initializer_list<std::string_view> parts) {
  auto write = write_to_standard_error;
  write_message(parts, usage_trailer, PieceSink(write));
}
