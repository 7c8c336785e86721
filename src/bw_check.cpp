#include "bw_check.h"

#include <cerrno>

#include "bw_level.h"
#include "error_text.h"
#include "output.h"
#include "read_file.h"
#include "text.h"

namespace {

// A level's file is at most this much longer than another level's: the digits of a level
// and its sign, in the few places a file shows it.
constexpr std::size_t longest_level_difference = 64;

// The words that end a message of a difference: the command that would update the file.
std::string_view update_words(const CheckedFile& file) {
  return file.update.empty() ? std::string_view() : "; to update, run: ";
}

// Says that the memory to compare the file is lacking; the status of a file that cannot be
// read.
int out_of_memory(const CheckedFile& file) {
  char reason[error_text_size];
  diagnose({"cannot read ", file.path, ": ", error_text(ENOMEM, reason)});
  return -1;
}

// Says that the memory to tell how the file differs is lacking: a difference all the same.
int untold_difference() {
  diagnose({"out of memory"});
  return bw_check_differs;
}

std::int64_t lines_in(std::string_view text) {
  std::int64_t lines = 0;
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
             slice(wanted, 0, text.size()) == text) {
    *end = End::no_final_newline;
  } else if (text.size() > wanted.size() && slice(text, 0, wanted.size()) == wanted) {
    *end = End::more;
  } else {
    return false;
  }
  return true;
}

// What report_form found.
enum class Form { other, reported, out_of_memory };

// Prints what a file holds where it is a level's file (the one asked for, or another that
// level_of tells) in another form, and tells whether it is. lf_text is the file's text with
// LF line ends, crlf whether it had CR LF ones.
Form report_form(const CheckedFile& file, std::int32_t level, std::string_view lf_text, bool crlf,
                 std::string_view wanted) {
  std::int32_t found = level;
  End end = End::same;
  if (!holds(lf_text, wanted, &end)) {
    if (!file.level_of(file.context, lf_text, &found) || found == level) return Form::other;
    // The other level's file, to hold the text against.
    bw_derive_level(found);
    Text other;
    file.format(file.context, found, other);
    if (other.failed()) return Form::out_of_memory;
    if (!holds(lf_text, other.view(), &end)) return Form::other;
  }
  const std::string_view and_words = crlf ? " and" : "";  // after the line ends
  diagnose({file.path, " holds the level ", Decimal(found).view(), " ", file.kind,
            crlf ? " with CR LF line ends" : "", end == End::no_final_newline ? and_words : "",
            end == End::no_final_newline ? " without the newline at its end" : "",
            end == End::more ? " and more after it, from line " : "",
            end == End::more ? Decimal(lines_in(wanted) + 1).view() : "",
            found != level ? ", not level " : "", found != level ? Decimal(level).view() : "",
            update_words(file), file.update});
  return Form::reported;
}

// Prints what differs first between the file's text and wanted, level's file; returns
// bw_check_differs.
int report(const CheckedFile& file, std::int32_t level, std::string_view text,
           std::string_view wanted) {
  // The text with each CR LF as LF.
  Text lf_text;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf_text << text[i];
  if (lf_text.failed()) return untold_difference();
  switch (report_form(file, level, lf_text.view(), lf_text.size() != text.size(), wanted)) {
    case Form::reported:
      return bw_check_differs;
    case Form::out_of_memory:
      return untold_difference();
    case Form::other:
      break;
  }
  std::size_t at = 0;
  while (at < text.size() && at < wanted.size() && text[at] == wanted[at]) ++at;
  const std::int64_t line = lines_in(slice(wanted, 0, at)) + 1;
  diagnose({file.path, " differs from the level ", Decimal(level).view(), " ", file.kind,
            " at line ", Decimal(line).view(), update_words(file), file.update});
  return bw_check_differs;
}

}  // namespace

int bw_check_file(const CheckedFile& file, std::int32_t level) {
  Text wanted, held;
  file.format(file.context, level, wanted);
  // Room for every line end of the wanted text as CR LF, and for another level's digits
  // or the start of what follows the text.
  const std::size_t capacity = 2 * wanted.size() + longest_level_difference;
  char* room = held.extend(capacity);
  if (wanted.failed() || room == nullptr) return out_of_memory(file);
  std::size_t held_size = 0;
  const int error = read_file_start(file.path, room, capacity, &held_size);
  held.cut(held_size);

  if (error == ENOENT) {
    diagnose({file.path, " is missing", update_words(file), file.update});
    return bw_check_differs;
  }
  if (error == read_not_regular) {
    diagnose({file.path, " is not a regular file"});
    return -1;
  }
  if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot read ", file.path, ": ", error_text(error, reason)});
    return -1;
  }
  if (held.view() == wanted.view()) return 0;
  const int status = report(file, level, held.view(), wanted.view());
  bw_derive_level(level);
  return status;
}
