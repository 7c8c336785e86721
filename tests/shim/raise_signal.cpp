// Preloaded into tabmix by the tests to deliver a signal at a known point of a run: when the
// environment names a call in TABMIX_SHIM_AT ("write" for a write to a file other than
// standard output and error, "renameat" for the rename) and a signal number in
// TABMIX_SHIM_SIGNAL, that call first raises the signal, then does its work.

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

void raise_at(const char* call) {
  const char* at = std::getenv("TABMIX_SHIM_AT");
  const char* sig = std::getenv("TABMIX_SHIM_SIGNAL");
  if (at != nullptr && sig != nullptr && std::strcmp(at, call) == 0) std::raise(std::atoi(sig));
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2) raise_at("write");
  return real(fd, data, size);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  raise_at("renameat");
  return real(from_dir, from, to_dir, to);
}
