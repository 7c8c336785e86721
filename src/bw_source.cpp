#include "bw_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bw_tables.h"
#include "io.h"
#include "text.h"

std::size_t bw_format_source(std::string_view name, char* out) {
  char* p = put_text(out, "u16\tbw_");
  p = put_text(p, name);
  p = put_text(p, "[84] = \n{");
  for (std::size_t i = 0; i < bw_entries; ++i) {
    if (i % 4 == 0) p = put_text(p, "\n\t");
    p = put_text(p, "0x");
    p = put_hex4(p, bw_new[i]);
    p = put_text(p, ", ");
  }
  p = put_text(p, "\n};\n");
  return static_cast<std::size_t>(p - out);
}

bool bw_is_identifier(std::string_view name) {
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace {

// Creates a new file with a name of its own in dir, with the permissions any new file gets
// (0666 less the umask). The name is short, so that it fits wherever the target's name fits.
// Returns the descriptor, or -1 with errno set.
int create_temporary(int dir, char (&name)[48]) {
  const auto pid = static_cast<unsigned>(getpid());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char* p = put_text(name, ".tabmix.");
    p = put_decimal(p, pid);
    p = put_text(p, ".");
    p = put_decimal(p, attempt);
    *p = '\0';
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Replaces the file at path with one holding data: the data goes to a temporary file in the
// same directory, which is renamed onto path once it is written and closed. A symbolic link
// at path is replaced, not followed. Returns 0, or the errno of the step that failed, in which
// case the temporary file is gone again.
int replace_file(char* path, const char* data, std::size_t size) {
  int dir = AT_FDCWD;
  const char* base = path;
  if (char* slash = std::strrchr(path, '/')) {
    *slash = '\0';
    dir = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
    if (dir < 0) return errno;
    base = slash + 1;
  }

  int error = 0;
  char temporary[48];
  const int fd = create_temporary(dir, temporary);
  if (fd < 0) {
    error = errno;
  } else {
    if (!write_all(fd, data, size)) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && renameat(dir, temporary, dir, base) != 0) error = errno;
    if (error != 0) unlinkat(dir, temporary, 0);
  }
  if (dir != AT_FDCWD) close(dir);
  return error;
}

}  // namespace

int bw_write_source(const char* name) {
  const std::size_t name_size = std::strlen(name);
  const std::size_t path_size = sizeof "bw_" + name_size;  // with the terminating zero
  // One block holds the file name and the file's text; both grow with the name.
  char* block = static_cast<char*>(std::malloc(path_size + bw_source_size(name_size)));
  int error = ENOMEM;
  if (block != nullptr) {
    char* path = block;
    *put_text(put_text(path, "bw_"), name) = '\0';
    char* text = block + path_size;
    error = replace_file(path, text, bw_format_source(name, text));
    std::free(block);
  }
  if (error != 0) {
    diagnose({"cannot write bw_", name, ": ", std::strerror(error)});
    return -1;
  }
  return 0;
}
