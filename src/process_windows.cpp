#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "error_text.h"
#include "output.h"
#include "process.h"
#include "utf16.h"
#include "wide_arguments.h"
#include "windows_error.h"

namespace {

[[noreturn]] void fail(int error) {
  char reason[error_text_size];
  diagnose({"cannot read the command line: ", error_text(error, reason)});
  std::exit(1);
}

}  // namespace

void prepare_process() {
  // A write to a closed pipe fails with an error on Windows already. What remains is the
  // dialog box the system may open on a drive error, which would hold a build up.
  (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void process_arguments(int* argc, char*** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  if (!read_wide_arguments(&count, &wide)) fail(ENOMEM);

  // One block: the pointers, then the texts.
  const auto arguments = static_cast<std::size_t>(count);
  std::size_t size = (arguments + 1) * sizeof(char*);
  for (std::size_t i = 0; i < arguments; ++i) {
    size += utf8_size_of_utf16(wide[i]) + 1;
  }
  auto** utf8 = static_cast<char**>(std::malloc(size));
  if (utf8 == nullptr) fail(ENOMEM);
  char* out = reinterpret_cast<char*>(utf8 + arguments + 1);
  for (std::size_t i = 0; i < arguments; ++i) {
    utf8[i] = out;
    out = put_utf16_as_utf8(out, wide[i]);
    *out++ = '\0';
  }
  utf8[arguments] = nullptr;
  *argc = count;
  *argv = utf8;
}

int change_directory(const char* dir) {
  // An empty name is no directory, as on POSIX systems; Windows would call it invalid.
  if (*dir == '\0') return ENOENT;
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, dir, -1, nullptr, 0);
  if (size == 0) return errno_of(GetLastError());
  auto* wide = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<std::size_t>(size)));
  if (wide == nullptr) return ENOMEM;
  int error = 0;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, dir, -1, wide, size) == 0 ||
      SetCurrentDirectoryW(wide) == 0)
    error = errno_of(GetLastError());
  std::free(wide);
  return error;
}
