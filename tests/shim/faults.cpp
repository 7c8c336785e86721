// Preloaded into tabmix by the tests to put faults into a run at known points. Each comes
// from the environment:
//
//   TABMIX_SHIM_AT=<call>[@<n>] TABMIX_SHIM_SIGNAL=<n>
//       the call first raises signal n, every time or at its nth call only, then does its
//       work;
//   TABMIX_SHIM_FAIL=<call>=<errno>[:<times>][@<first>][,...]
//       the call fails with that errno, every time or <times> times, from its first call or
//       from its <first> (close closes the descriptor first, as Linux does);
//   TABMIX_SHIM_WRITE_MAX=<n>
//       a write writes at most n bytes and returns the count; with 0, a write writes nothing
//       and returns 0, and a program that keeps on trying is aborted at the 1000th;
//   TABMIX_SHIM_REPORT=<file>
//       each write appends "<mode in octal> <link count>\n" of the file written to, as it is
//       at that moment;
//   TABMIX_SHIM_LINKS=<file>
//       each link that succeeds appends how it named the file: "descriptor\n" for a linkat
//       of a descriptor (AT_EMPTY_PATH), "path <from>\n" for one of a name;
//   TABMIX_SHIM_LOCKS=<file>
//       each flock appends "flock <operation>\n" before it is made, so that a test can
//       tell that the program waits for a lock;
//   TABMIX_SHIM_OPENS=<file>
//       each open and openat that opens a file, but for O_PATH, which opens none for reading,
//       appends "<type> <path>\n": what the file is ("regular", "directory", "fifo",
//       "character device", "block device" or "other") and the name it was opened by (the
//       checked forms of _FORTIFY_SOURCE too);
//   TABMIX_SHIM_SWAP=<from>:<to>@<n>
//       just before the nth open or openat, of any name, renames from onto to;
//   TABMIX_SHIM_FAILED=<file>
//       each call that TABMIX_SHIM_FAIL makes fail appends "<call>\n", so that a test can
//       tell that its fault was met.
//
// The calls are "write" and "close" (of a file other than standard input, output and error),
// "fchmod", "linkat", "flink" (linkat of a descriptor, AT_EMPTY_PATH, before "linkat" applies
// to it), "hardlink" (linkat of a name that is not followed, flags 0, before "linkat"
// applies to it), "renameat" (renameat2 too), "exchange" (renameat2 that swaps two names,
// before "renameat" applies to it), "flock", "tmpfile" (openat of an unnamed file), and
// "realloc" (which then returns nullptr, whatever the errno given).

// The shim defines open and open64, openat and openat64, each under its own name, which the
// headers would merge for large files.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Raises the signal meant for call, whose calls so far, this one included, are calls.
void raise_at(const char* call, unsigned calls) {
  const char* at = std::getenv("TABMIX_SHIM_AT");
  const char* sig = std::getenv("TABMIX_SHIM_SIGNAL");
  if (at == nullptr || sig == nullptr) return;
  const std::size_t length = std::strlen(call);
  if (std::strncmp(at, call, length) != 0) return;
  if (at[length] == '\0' ||
      (at[length] == '@' && std::strtoul(at + length + 1, nullptr, 10) == calls))
    std::raise(std::atoi(sig));
}

// The errno that TABMIX_SHIM_FAIL gives call, or 0; how many of its calls fail (0 for all),
// and the first that does (counted from 1).
int failure_of(const char* call, unsigned* times, unsigned* first) {
  const char* faults = std::getenv("TABMIX_SHIM_FAIL");
  const std::size_t length = std::strlen(call);
  for (const char* p = faults; p != nullptr && *p != '\0';) {
    if (std::strncmp(p, call, length) == 0 && p[length] == '=') {
      char* end = nullptr;
      const long error = std::strtol(p + length + 1, &end, 10);
      *times = *end == ':' ? static_cast<unsigned>(std::strtoul(end + 1, &end, 10)) : 0;
      *first = *end == '@' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : 1;
      return static_cast<int>(error);
    }
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
  return 0;
}

void append_to(const char* setting, const char* line, int size);

// Raises the signal meant for call and tells whether the call is to fail, with errno set;
// calls counts the calls so far.
bool fault_at(const char* call, unsigned& calls) {
  ++calls;
  raise_at(call, calls);
  unsigned times = 0;
  unsigned first = 1;
  const int error = failure_of(call, &times, &first);
  if (error == 0 || calls < first || (times != 0 && calls - first >= times)) return false;
  char line[32];
  append_to("TABMIX_SHIM_FAILED", line, std::snprintf(line, sizeof line, "%.20s\n", call));
  errno = error;
  return true;
}

ssize_t real_write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

int real_close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  return real(fd);
}

int real_open(const char* path, int flags, mode_t mode) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

// Appends line to the file that the setting named names, if it is set.
void append_to(const char* setting, const char* line, int size) {
  const char* path = std::getenv(setting);
  if (path == nullptr) return;
  const int out = real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (real_write(out, line, static_cast<size_t>(size)) != size) std::abort();
  real_close(out);
}

void report(int fd) {
  struct stat st {};
  if (std::getenv("TABMIX_SHIM_REPORT") == nullptr || fstat(fd, &st) != 0) return;
  char line[64];
  const int size = std::snprintf(line, sizeof line, "%o %lu\n", st.st_mode & 07777U,
                                 static_cast<unsigned long>(st.st_nlink));
  append_to("TABMIX_SHIM_REPORT", line, size);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (fd <= 2) return real_write(fd, data, size);
  report(fd);
  static unsigned calls = 0;
  if (fault_at("write", calls)) return -1;
  if (const char* max = std::getenv("TABMIX_SHIM_WRITE_MAX")) {
    const size_t most = std::strtoul(max, nullptr, 10);
    if (size > most) size = most;
    // A caller that takes no progress for an answer would spin for ever.
    static unsigned nothing_written = 0;
    if (size == 0 && ++nothing_written == 1000) std::abort();
  }
  return real_write(fd, data, size);
}

extern "C" int close(int fd) {
  if (fd <= 2) return real_close(fd);
  const int result = real_close(fd);
  static unsigned calls = 0;
  return fault_at("close", calls) ? -1 : result;
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  static unsigned calls = 0;
  return fault_at("fchmod", calls) ? -1 : real(fd, mode);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  static unsigned descriptor_calls = 0, name_calls = 0, calls = 0;
  if ((flags & AT_EMPTY_PATH) != 0 && fault_at("flink", descriptor_calls)) return -1;
  if (flags == 0 && fault_at("hardlink", name_calls)) return -1;
  if (fault_at("linkat", calls)) return -1;
  const int result = real(from_dir, from, to_dir, to, flags);
  if (result == 0) {
    char line[128];
    const int size = (flags & AT_EMPTY_PATH) != 0
                         ? std::snprintf(line, sizeof line, "descriptor\n")
                         : std::snprintf(line, sizeof line, "path %.100s\n", from);
    append_to("TABMIX_SHIM_LINKS", line, size);
  }
  return result;
}

// The C library's own, which calls nothing of the shim's: dlsym may allocate.
extern "C" void* __libc_realloc(void* block, size_t size);

extern "C" void* realloc(void* block, size_t size) {
  static unsigned calls = 0;
  return fault_at("realloc", calls) ? nullptr : __libc_realloc(block, size);
}

namespace {
// The renames so far, by renameat and renameat2 alike.
unsigned renames = 0;
}  // namespace

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return fault_at("renameat", renames) ? -1 : real(from_dir, from, to_dir, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  static unsigned exchanges = 0;
  if ((flags & RENAME_EXCHANGE) != 0 && fault_at("exchange", exchanges)) return -1;
  return fault_at("renameat", renames) ? -1 : real(from_dir, from, to_dir, to, flags);
}

extern "C" int flock(int fd, int operation) {
  static const auto real = next<int (*)(int, int)>("flock");
  char line[32];
  append_to("TABMIX_SHIM_LOCKS", line, std::snprintf(line, sizeof line, "flock %d\n", operation));
  static unsigned calls = 0;
  return fault_at("flock", calls) ? -1 : real(fd, operation);
}

namespace {

// The mode of an open call, there when the file may be created.
mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(args, unsigned))
             : 0;
}

// Renames one file onto another before the open that TABMIX_SHIM_SWAP names.
void swap_before_open() {
  static unsigned opens = 0;
  ++opens;
  const char* swap = std::getenv("TABMIX_SHIM_SWAP");
  const char* colon = swap == nullptr ? nullptr : std::strchr(swap, ':');
  const char* at = colon == nullptr ? nullptr : std::strrchr(colon, '@');
  if (at == nullptr || std::strtoul(at + 1, nullptr, 10) != opens) return;
  char from[256], to[256];
  (void)std::snprintf(from, sizeof from, "%.*s", static_cast<int>(colon - swap), swap);
  (void)std::snprintf(to, sizeof to, "%.*s", static_cast<int>(at - colon - 1), colon + 1);
  if (std::rename(from, to) != 0) std::abort();
}

// Reports what fd, opened by path with flags (or not: -1), is.
int report_open(int fd, const char* path, int flags) {
  if (fd < 0 || (flags & O_PATH) != 0 || std::getenv("TABMIX_SHIM_OPENS") == nullptr) return fd;
  const int saved = errno;
  struct stat st {};
  const char* type = "other";
  if (fstat(fd, &st) == 0) {
    type = S_ISREG(st.st_mode)    ? "regular"
           : S_ISDIR(st.st_mode)  ? "directory"
           : S_ISFIFO(st.st_mode) ? "fifo"
           : S_ISCHR(st.st_mode)  ? "character device"
           : S_ISBLK(st.st_mode)  ? "block device"
                                  : "other";
  }
  char line[512];
  append_to("TABMIX_SHIM_OPENS", line, std::snprintf(line, sizeof line, "%s %.400s\n", type, path));
  errno = saved;
  return fd;
}

int open_at(const char* name, int dir, const char* path, int flags, va_list args) {
  const auto real = next<int (*)(int, const char*, int, ...)>(name);
  const mode_t mode = mode_of(flags, args);
  swap_before_open();
  static unsigned calls = 0;
  if ((flags & O_TMPFILE) == O_TMPFILE && fault_at("tmpfile", calls)) return -1;
  return report_open(real(dir, path, flags, mode), path, flags);
}

}  // namespace

extern "C" int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_at("openat", dir, path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_at("openat64", dir, path, flags, args);
  va_end(args);
  return fd;
}

namespace {

int open_path(const char* name, const char* path, int flags, va_list args) {
  const auto real = next<int (*)(const char*, int, ...)>(name);
  const mode_t mode = mode_of(flags, args);
  swap_before_open();
  return report_open(real(path, flags, mode), path, flags);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_path("open", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_path("open64", path, flags, args);
  va_end(args);
  return fd;
}

// The checked forms that _FORTIFY_SOURCE calls where the flags are not constant: they never
// create a file, and take no mode.
extern "C" int __open_2(const char* path, int flags) {
  static const auto real = next<int (*)(const char*, int)>("__open_2");
  swap_before_open();
  return report_open(real(path, flags), path, flags);
}

extern "C" int __open64_2(const char* path, int flags) {
  static const auto real = next<int (*)(const char*, int)>("__open64_2");
  swap_before_open();
  return report_open(real(path, flags), path, flags);
}

extern "C" int __openat_2(int dir, const char* path, int flags) {
  static const auto real = next<int (*)(int, const char*, int)>("__openat_2");
  swap_before_open();
  return report_open(real(dir, path, flags), path, flags);
}

extern "C" int __openat64_2(int dir, const char* path, int flags) {
  static const auto real = next<int (*)(int, const char*, int)>("__openat64_2");
  swap_before_open();
  return report_open(real(dir, path, flags), path, flags);
}
