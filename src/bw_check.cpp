#include "bw_check.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "bw_level.h"
#include "error_text.h"
#include "output.h"
#include "read_file.h"
#include "text.h"

namespace {

// A level's file is at most this much longer than another level's: the digits of a level
// and its sign, in the few places a file shows it.
constexpr std::size_t longest_level_difference = 64;

// The level in decimal, in number, which holds 12 characters.
std::string_view decimal(std::int32_t level, char* number) {
  const char* end = std::to_chars(number, number + 12, level).ptr;
  return {number, static_cast<std::size_t>(end - number)};
}

// Tells whether text is exactly the file that level gives.
bool is_file_of(const CheckedFile& file, std::int32_t level, std::string_view text) {
  bw_derive_level(level);
  const std::size_t size = file.format(file.context, level, nullptr);
  bool same = false;
  if (size == text.size()) {
    char* wanted = static_cast<char*>(std::malloc(size + 1));
    if (wanted != nullptr) {
      same = file.format(file.context, level, wanted) == size &&
             std::memcmp(wanted, text.data(), size) == 0;
      std::free(wanted);
    }
  }
  return same;
}

// Prints what differs first between the file's text and wanted, level's file.
void report(const CheckedFile& file, std::int32_t level, std::string_view text,
            std::string_view wanted) {
  char number[12], other[12];
  std::int32_t found = 0;
  if (file.level_of(text, &found) && found != level && is_file_of(file, found, text)) {
    diagnose({file.path, " holds the level ", decimal(found, other), " ", file.kind, ", not level ",
              decimal(level, number)});
    return;
  }
  std::size_t at = 0;
  while (at < text.size() && at < wanted.size() && text[at] == wanted[at]) ++at;
  unsigned line = 1;
  for (std::size_t i = 0; i < at; ++i) line += wanted[i] == '\n' ? 1 : 0;
  char line_number[10];
  diagnose(
      {file.path, " differs from the level ", decimal(level, number), " ", file.kind, " at line ",
       std::string_view(line_number,
                        static_cast<std::size_t>(put_decimal(line_number, line) - line_number))});
}

}  // namespace

int bw_check_file(const CheckedFile& file, std::int32_t level) {
  const std::size_t wanted_size = file.format(file.context, level, nullptr);
  const std::size_t capacity = wanted_size + longest_level_difference;
  const std::size_t path_size = file.path.size() + 1;
  // One block: the zero-terminated path, the wanted text, what the file holds.
  char* block = static_cast<char*>(std::malloc(path_size + wanted_size + capacity));
  if (block == nullptr) {
    char reason[error_text_size];
    diagnose({"cannot read ", file.path, ": ", error_text(ENOMEM, reason)});
    return -1;
  }
  char* path = block;
  *put_text(path, file.path) = '\0';
  char* wanted = path + path_size;
  (void)file.format(file.context, level, wanted);
  char* held = wanted + wanted_size;
  std::size_t held_size = 0;
  const int error = read_file_start(path, held, capacity, &held_size);

  int status = 0;
  if (error == ENOENT) {
    diagnose({file.path, " is missing"});
    status = bw_check_differs;
  } else if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot read ", file.path, ": ", error_text(error, reason)});
    status = -1;
  } else if (std::string_view(held, held_size) != std::string_view(wanted, wanted_size)) {
    report(file, level, std::string_view(held, held_size), std::string_view(wanted, wanted_size));
    bw_derive_level(level);
    status = bw_check_differs;
  }
  std::free(block);
  return status;
}
