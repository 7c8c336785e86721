#include "bw_c_source.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "bw_check.h"
#include "bw_level.h"
#include "bw_tables.h"
#include "c_text.h"
#include "directory_lock.h"
#include "error_text.h"
#include "output.h"
#include "replace_file.h"
#include "text.h"

namespace {

// The words before the level in the first comment.
constexpr std::string_view level_words = ": the level ";

// Composes a text in out, or, with out nullptr, only counts its length.
class Text {
 public:
  explicit Text(char* out) : out_(out) {}
  Text& operator<<(std::string_view text) {
    if (out_ != nullptr) std::memcpy(out_ + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  std::size_t size() const { return size_; }

 private:
  char* out_;
  std::size_t size_ = 0;
};

// The name in ASCII upper case, as the macros spell it.
void put_upper(Text& text, std::string_view name) {
  for (const char c : name) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    text << std::string_view(&upper, 1);
  }
}

// The level as a C expression that keeps its value and type in any context.
void put_level(Text& text, std::int32_t level) {
  if (level == INT32_MIN) {
    text << "(-2147483647 - 1)";
    return;
  }
  char digits[12];
  const unsigned magnitude = static_cast<unsigned>(level < 0 ? -level : level);
  const std::string_view number(digits,
                                static_cast<std::size_t>(put_decimal(digits, magnitude) - digits));
  if (level < 0) {
    text << "(-" << number << ")";
  } else {
    text << number;
  }
}

void put_first_comment(Text& text, const CSource& source, std::string_view suffix) {
  char digits[12];  // "-2147483648"
  const char* end = std::to_chars(digits, digits + sizeof digits, source.level).ptr;
  text << "/* bw_" << source.name << suffix << level_words
       << std::string_view(digits, static_cast<std::size_t>(end - digits))
       << " table of tabmix, 42 pairs of a value and its reciprocal. */\n";
}

// The header and the definition as bw_check_file asks for them.
std::size_t header_for_check(const void* context, std::int32_t level, char* out) {
  CSource source = *static_cast<const CSource*>(context);
  source.level = level;
  return bw_format_c_header(source, out);
}
std::size_t definition_for_check(const void* context, std::int32_t level, char* out) {
  CSource source = *static_cast<const CSource*>(context);
  source.level = level;
  return bw_format_c_definition(source, out);
}

// The pair's files in the order they are written: the header, then the definition.
struct PairFile {
  std::string_view suffix;
  std::size_t (*format)(const CSource&, char*);
};
constexpr PairFile pair_files[] = {{".h", bw_format_c_header}, {".c", bw_format_c_definition}};
constexpr int header = 0, definition = 1;

// Why the pair could not be written: the step that failed, the file it failed for, and why
// the header could not be put back after it (0 when it was, or needed not be).
struct PairFailure {
  int error = 0;
  int file = header;
  int restore_error = 0;
};

// Replaces the files at paths with texts: both written in full before either takes its
// place, with the header's old file kept aside until the definition is in place, and
// signals held back meanwhile.
PairFailure replace_pair(char* const (&paths)[2], const std::string_view (&texts)[2]) {
  PairFailure failure;
  failure.error = begin_replacements();
  if (failure.error != 0) return failure;
  Replacement* files[2] = {};
  for (const int i : {header, definition}) {
    if (failure.error != 0) break;
    failure.file = i;
    failure.error = prepare_replacement(paths[i], texts[i].data(), texts[i].size(), &files[i]);
  }
  for (const int i : {header, definition}) {
    if (failure.error != 0) break;
    failure.file = i;
    failure.error = commit_replacement(files[i], i == header);
    // The header is in place already: the old one goes back.
    if (failure.error != 0 && i == definition)
      failure.restore_error = restore_replacement(files[header]);
  }
  for (Replacement* file : files) end_replacement(file);
  end_replacements();
  return failure;
}

}  // namespace

bool bw_c_names_are_reserved(std::string_view name) {
  return name.empty() || name.front() == '_' || name.back() == '_' ||
         name.find("__") != std::string_view::npos;
}

std::size_t bw_format_c_header(const CSource& source, char* out) {
  Text text(out);
  put_first_comment(text, source, ".h");
  text << "#ifndef BW_";
  put_upper(text, source.name);
  text << "_H\n#define BW_";
  put_upper(text, source.name);
  text << "_H\n\n#define BW_";
  put_upper(text, source.name);
  text << "_LENGTH 84\n#define BW_";
  put_upper(text, source.name);
  text << "_LEVEL ";
  put_level(text, source.level);
  text << "\n\n/* Assembly sees the two constants only. */\n"
          "#ifndef __ASSEMBLER__\n"
          "#include <stdint.h>\n";
  // A header given as <h> or "h" is written as it is, and a bare h as <h>.
  for (int i = 0; i < source.include_count; ++i) {
    const std::string_view header = source.includes[i];
    if (c_header_is_delimited(header)) {
      text << "#include " << header << "\n";
    } else {
      text << "#include <" << header << ">\n";
    }
  }
  text << "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
          "/* Entry 2k is the value of pair k, entry 2k + 1 its reciprocal, 262144 / value. */\n"
          "extern "
       << source.element_type << " bw_" << source.name << "[BW_";
  put_upper(text, source.name);
  text << "_LENGTH];\n\n#ifdef __cplusplus\n}\n#endif\n#endif\n\n#endif\n";
  return text.size();
}

std::size_t bw_format_c_definition(const CSource& source, char* out) {
  Text text(out);
  put_first_comment(text, source, ".c");
  text << "#include \"bw_" << source.name << ".h\"\n\n"
       << source.element_type << " bw_" << source.name << "[BW_";
  put_upper(text, source.name);
  text << "_LENGTH] = {";
  for (std::size_t i = 0; i < bw_entries; ++i) {
    text << (i % 4 == 0 ? "\n\t" : " ");
    char hex[4];
    put_hex4(hex, bw_new[i]);
    text << "0x" << std::string_view(hex, sizeof hex) << ",";
  }
  text << "\n};\n";
  return text.size();
}

int bw_write_c_source(const CSource& source) {
  // One block: the two zero-terminated file names, then the two texts.
  const std::size_t path_size = sizeof "bw_.h" + source.name.size();
  std::size_t text_sizes[2] = {};
  for (int i : {header, definition}) text_sizes[i] = pair_files[i].format(source, nullptr);
  char* block = static_cast<char*>(std::malloc(2 * path_size + text_sizes[0] + text_sizes[1]));
  PairFailure failure;
  failure.error = ENOMEM;
  if (block != nullptr) {
    char* const paths[2] = {block, block + path_size};
    std::string_view texts[2];
    char* text = block + 2 * path_size;
    for (int i : {header, definition}) {
      *put_text(put_text(put_text(paths[i], "bw_"), source.name), pair_files[i].suffix) = '\0';
      texts[i] = std::string_view(text, pair_files[i].format(source, text));
      text += texts[i].size();
    }
    // Another run on the pair waits for this one, and this one for it. The lock holds the
    // signals back until it is let go of, after the renames: a signal that stops the run
    // stops it holding nothing another run waits for.
    DirectoryLock lock;
    (void)lock_directory(paths[header], LockKind::exclusive, &lock);
    failure = replace_pair(paths, texts);
    unlock_directory(&lock);
    std::free(block);
  }
  if (failure.error == 0) return 0;
  char reason[error_text_size];
  diagnose({"cannot write bw_", source.name, pair_files[failure.file].suffix, ": ",
            error_text(failure.error, reason)});
  if (failure.restore_error != 0)
    diagnose({"cannot put back the old bw_", source.name, pair_files[header].suffix, ": ",
              error_text(failure.restore_error, reason)});
  return -1;
}

bool bw_c_source_level(std::string_view text, std::int32_t* level) {
  // Without substr, which would bring in the C++ runtime library for its exception.
  const std::string_view first_line(text.data(), std::min(text.size(), text.find('\n')));
  const std::size_t at = first_line.find(level_words);
  if (at == std::string_view::npos) return false;
  std::string_view rest = first_line;
  rest.remove_prefix(at + level_words.size());
  const std::size_t end = rest.find(' ');
  if (end == std::string_view::npos || end > 11) return false;
  char number[12] = {};
  std::memcpy(number, rest.data(), end);
  return bw_level_is_plain(number) && bw_parse_level(number, level);
}

int bw_check_c_source(const CSource& source) {
  const std::size_t path_size = sizeof "bw_.c" + source.name.size();
  char* path = static_cast<char*>(std::malloc(path_size));
  if (path == nullptr) {
    char reason[error_text_size];
    diagnose({"cannot read bw_", source.name, ".c: ", error_text(ENOMEM, reason)});
    return -1;
  }
  char* suffix = put_text(put_text(path, "bw_"), source.name);
  CheckedFile file;
  file.path = std::string_view(path, path_size - 1);
  file.context = &source;
  file.level_of = bw_c_source_level;
  file.update = source.update;
  *put_text(suffix, ".c") = '\0';
  // No run replaces the pair while it is compared, so that it is never seen half replaced.
  DirectoryLock lock;
  (void)lock_directory(path, LockKind::shared, &lock);
  file.kind = "table";
  file.format = definition_for_check;
  int status = bw_check_file(file, source.level);
  if (status == 0) {
    put_text(suffix, ".h");
    file.kind = "header";
    file.format = header_for_check;
    status = bw_check_file(file, source.level);
  }
  unlock_directory(&lock);
  std::free(path);
  return status;
}
