#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "output.h"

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

void diagnose(std::initializer_list<std::string_view> parts) {
  constexpr std::size_t max_parts = 8;
  iovec pieces[max_parts + 2];
  std::size_t count = 0;
  const auto add = [&](std::string_view text) {
    pieces[count].iov_base = const_cast<char*>(text.data());
    pieces[count].iov_len = text.size();
    ++count;
  };
  add("tabmix: ");
  for (std::string_view part : parts) {
    if (count == max_parts + 1) break;
    add(part);
  }
  add("\n");
  ssize_t written;
  do {
    written = writev(STDERR_FILENO, pieces, static_cast<int>(count));
  } while (written < 0 && errno == EINTR);
  // Nothing useful can be done when standard error itself fails.
  if (written < 0) return;
  // A short write, as to a full pipe, is finished piece by piece from where it stopped.
  auto skip = static_cast<std::size_t>(written);
  for (std::size_t i = 0; i < count; ++i) {
    if (skip >= pieces[i].iov_len) {
      skip -= pieces[i].iov_len;
      continue;
    }
    const char* rest = static_cast<const char*>(pieces[i].iov_base) + skip;
    if (!write_all(STDERR_FILENO, rest, pieces[i].iov_len - skip)) return;
    skip = 0;
  }
}
