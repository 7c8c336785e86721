#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "error_text.h"
#include "output.h"
#include "process.h"
#include "wide_arguments.h"
#include "windows_error.h"

namespace {

// Calls put with each code point of the zero-terminated UTF-16 text, and with each unpaired
// surrogate as a code point of its own.
template <typename Put>
void for_each_code_point(const wchar_t* text, Put put) {
  for (; *text != L'\0'; ++text) {
    const auto unit = static_cast<unsigned>(*text);
    const auto next = static_cast<unsigned>(text[1]);
    if (unit >= 0xd800 && unit < 0xdc00 && next >= 0xdc00 && next < 0xe000) {
      put(0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
      ++text;
    } else {
      put(unit);
    }
  }
}

// The length in UTF-8 of the code point.
std::size_t utf8_size(unsigned code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Writes the code point in UTF-8 to out and returns the position after it.
char* put_utf8(char* out, unsigned code_point) {
  const std::size_t size = utf8_size(code_point);
  if (size == 1) {
    *out = static_cast<char>(code_point);
    return out + 1;
  }
  static constexpr unsigned lead[] = {0, 0, 0xc0, 0xe0, 0xf0};
  for (std::size_t i = size - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (code_point & 0x3f));
    code_point >>= 6;
  }
  out[0] = static_cast<char>(lead[size] | code_point);
  return out + size;
}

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
    for_each_code_point(wide[i], [&](unsigned code_point) { size += utf8_size(code_point); });
    ++size;
  }
  auto** utf8 = static_cast<char**>(std::malloc(size));
  if (utf8 == nullptr) fail(ENOMEM);
  char* out = reinterpret_cast<char*>(utf8 + arguments + 1);
  for (std::size_t i = 0; i < arguments; ++i) {
    utf8[i] = out;
    for_each_code_point(wide[i], [&](unsigned code_point) { out = put_utf8(out, code_point); });
    *out++ = '\0';
  }
  utf8[arguments] = nullptr;
  *argc = count;
  *argv = utf8;
}

int change_directory(const char* dir) {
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
