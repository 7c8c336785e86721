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

// The words that end a message of a difference: the command that would update the file.
std::string_view update_words(const CheckedFile& file) {
  return file.update.empty() ? std::string_view() : "; to update, run: ";
}

std::size_t lines_in(std::string_view text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// How a file's text stands to a level's file, when it holds it in another form.
enum class End { same, no_final_newline, more };

// Tells whether text is the level's file, wanted, but for how it ends; sets *end to how.
bool holds(std::string_view text, std::string_view wanted, End* end) {
  if (text == wanted) {
    *end = End::same;
  } else if (text.size() + 1 == wanted.size() && wanted.back() == '\n' &&
             wanted.compare(0, text.size(), text) == 0) {
    *end = End::no_final_newline;
  } else if (text.size() > wanted.size() && text.compare(0, wanted.size(), wanted) == 0) {
    *end = End::more;
  } else {
    return false;
  }
  return true;
}

// Tells whether text is the file that level gives, but for how it ends, as holds does.
bool holds_level(const CheckedFile& file, std::int32_t level, std::string_view text, End* end) {
  bw_derive_level(level);
  const std::size_t size = file.format(file.context, level, nullptr);
  bool found = false;
  char* wanted = static_cast<char*>(std::malloc(size + 1));
  if (wanted != nullptr) {
    found = holds(text, std::string_view(wanted, file.format(file.context, level, wanted)), end);
    std::free(wanted);
  }
  return found;
}

// text with each CR LF as LF, in out, which holds text.size() bytes.
std::string_view without_cr(std::string_view text, char* out) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out[size++] = text[i];
  return {out, size};
}

// Prints what a file holds where it is a level's file (the one asked for, or another that
// level_of tells) in another form, and tells whether it is. lf_text is the file's text with
// LF line ends, crlf whether it had CR LF ones.
bool report_form(const CheckedFile& file, std::int32_t level, std::string_view lf_text, bool crlf,
                 std::string_view wanted) {
  std::int32_t found = level;
  End end = End::same;
  if (!holds(lf_text, wanted, &end)) {
    if (!file.level_of(lf_text, &found) || found == level ||
        !holds_level(file, found, lf_text, &end))
      return false;
  }
  char number[12], other[12], line[24];
  const std::string_view more_line(
      line, static_cast<std::size_t>(
                put_decimal(line, static_cast<unsigned>(lines_in(wanted) + 1)) - line));
  const std::string_view and_words = crlf ? " and" : "";  // after the line ends
  diagnose({file.path, " holds the level ", decimal(found, other), " ", file.kind,
            crlf ? " with CR LF line ends" : "", end == End::no_final_newline ? and_words : "",
            end == End::no_final_newline ? " without the newline at its end" : "",
            end == End::more ? " and more after it, from line " : "",
            end == End::more ? more_line : "", found != level ? ", not level " : "",
            found != level ? decimal(level, number) : "", update_words(file), file.update});
  return true;
}

// Prints what differs first between the file's text and wanted, level's file.
void report(const CheckedFile& file, std::int32_t level, std::string_view text,
            std::string_view wanted, char* spare) {
  const std::string_view lf_text = without_cr(text, spare);
  if (report_form(file, level, lf_text, lf_text.size() != text.size(), wanted)) return;
  std::size_t at = 0;
  while (at < text.size() && at < wanted.size() && text[at] == wanted[at]) ++at;
  unsigned line = 1;
  for (std::size_t i = 0; i < at; ++i) line += wanted[i] == '\n' ? 1 : 0;
  char number[12], line_number[10];
  diagnose(
      {file.path, " differs from the level ", decimal(level, number), " ", file.kind, " at line ",
       std::string_view(line_number,
                        static_cast<std::size_t>(put_decimal(line_number, line) - line_number)),
       update_words(file), file.update});
}

}  // namespace

int bw_check_file(const CheckedFile& file, std::int32_t level) {
  const std::size_t wanted_size = file.format(file.context, level, nullptr);
  // Room for every line end of the wanted text as CR LF, and for another level's digits
  // or the start of what follows the text.
  const std::size_t capacity = 2 * wanted_size + longest_level_difference;
  const std::size_t path_size = file.path.size() + 1;
  // One block: the zero-terminated path, the wanted text, what the file holds, and as much
  // again for that with LF line ends.
  char* block = static_cast<char*>(std::malloc(path_size + wanted_size + 2 * capacity));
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
    diagnose({file.path, " is missing", update_words(file), file.update});
    status = bw_check_differs;
  } else if (error == read_not_regular) {
    diagnose({file.path, " is not a regular file"});
    status = -1;
  } else if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot read ", file.path, ": ", error_text(error, reason)});
    status = -1;
  } else if (std::string_view(held, held_size) != std::string_view(wanted, wanted_size)) {
    report(file, level, std::string_view(held, held_size), std::string_view(wanted, wanted_size),
           held + capacity);
    bw_derive_level(level);
    status = bw_check_differs;
  }
  std::free(block);
  return status;
}
