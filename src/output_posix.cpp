#include <sys/uio.h>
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

// Writes the count pieces to standard error, finishing a short write, as to a full pipe,
// piece by piece from where it stopped. Nothing useful can be done when standard error
// itself fails.
void write_pieces(const iovec* pieces, std::size_t count) {
  ssize_t written;
  do {
    written = writev(STDERR_FILENO, pieces, static_cast<int>(count));
  } while (written < 0 && errno == EINTR);
  if (written < 0) return;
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

}  // namespace

void diagnose(std::initializer_list<std::string_view> parts) {
  // One write, so that the message is not interleaved with another process's; only one
  // with more ill-formed sequences than there are pieces goes out in more.
  constexpr std::size_t max_pieces = 64;
  iovec pieces[max_pieces];
  std::size_t count = 0;
  const auto add = [&](std::string_view text) {
    if (count == max_pieces) {
      write_pieces(pieces, count);
      count = 0;
    }
    pieces[count].iov_base = const_cast<char*>(text.data());
    pieces[count].iov_len = text.size();
    ++count;
  };
  add("tabmix: ");
  // A name that is no UTF-8 shows with U+FFFD in its place, as on Windows.
  for (std::string_view part : parts) for_each_valid_utf8_piece(part, add);
  add("\n");
  write_pieces(pieces, count);
}
