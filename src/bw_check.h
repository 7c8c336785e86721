// Comparing a file with what a run would write into it, for --check.

#ifndef TABMIX_BW_CHECK_H_
#define TABMIX_BW_CHECK_H_

#include <cstdint>
#include <string_view>

class Text;

/// The exit status of a run with --check that finds a file other than it would write.
constexpr int bw_check_differs = 3;

/// A file that a run writes, as --check compares it.
struct CheckedFile {
  const char* path = "";  ///< relative to the current directory, as the messages name it
  std::string_view kind;  ///< what it holds, for the messages: "table", "header"
  /// Appends the file's text for level, whose table bw_new holds, to text.
  void (*format)(const void* context, std::int32_t level, Text& text) = nullptr;
  const void* context = nullptr;
  /// Tells, from the text of such a file, which level's file it seems to be.
  bool (*level_of)(const void* context, std::string_view text, std::int32_t* level) = nullptr;
  /// The command that would write the file as the run wants it, which the messages of a
  /// difference end with ("; to update, run: <update>"); empty for none.
  std::string_view update;
};

/// Compares the file with what format writes for level, whose table bw_new holds (and holds
/// again on return). Reads only a regular file (or what a symbolic link leads to), without
/// opening anything else. Returns 0 when they are the same bytes. Otherwise prints on
/// standard error what differs first and returns bw_check_differs: that the file is
/// missing; that it holds a level's file (the one asked for, or another that level_of
/// tells) with CR LF line ends, without its final newline or with more after it; or the
/// line where it first differs; where the memory to tell is lacking, "tabmix: out of
/// memory". Returns -1 after printing why when the file is not a regular file or cannot be
/// read, or when the memory to compare it is lacking.
int bw_check_file(const CheckedFile& file, std::int32_t level);

#endif  // TABMIX_BW_CHECK_H_
