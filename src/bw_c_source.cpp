#include "bw_c_source.h"

#include <cerrno>
#include <cstring>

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

// The name in ASCII upper case, as the macros spell it.
struct Upper {
  std::string_view name;
};
Text& operator<<(Text& text, Upper upper) {
  for (const char c : upper.name)
    text << (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return text;
}

// The level as a C expression that keeps its value and type in any context.
struct LevelExpression {
  std::int32_t level;
};
Text& operator<<(Text& text, LevelExpression expression) {
  const std::int32_t level = expression.level;
  if (level == INT32_MIN) return text << "(-2147483647 - 1)";
  if (level < 0) return text << "(" << Decimal(level) << ")";
  return text << Decimal(level);
}

void put_first_comment(Text& text, const CSource& source, std::string_view suffix) {
  text << "/* bw_" << source.name << suffix << level_words << Decimal(source.level)
       << " table of tabmix, 42 pairs of a value and its reciprocal. */\n";
}

// The header and the definition as bw_check_file asks for them.
void header_for_check(const void* context, std::int32_t level, Text& text) {
  CSource source = *static_cast<const CSource*>(context);
  source.level = level;
  bw_format_c_header(text, source);
}
void definition_for_check(const void* context, std::int32_t level, Text& text) {
  CSource source = *static_cast<const CSource*>(context);
  source.level = level;
  bw_format_c_definition(text, source);
}
bool level_for_check(const void*, std::string_view text, std::int32_t* level) {
  return bw_c_source_level(text, level);
}

// The pair's files in the order they are written: the header, then the definition.
struct PairFile {
  std::string_view suffix;
  void (*format)(Text&, const CSource&);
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
  // A trailing '_' matters because of the guard: "x_" gives BW_X__H, though bw_x_ alone holds no
  // "__".
  return name.empty() || name.front() == '_' || name.back() == '_' ||
         name.find("__") != std::string_view::npos;
}

void bw_format_c_header(Text& text, const CSource& source) {
  const Upper name{source.name};
  put_first_comment(text, source, ".h");
  text << "#ifndef BW_" << name << "_H\n"
       << "#define BW_" << name << "_H\n"
       << "\n"
       << "#define BW_" << name << "_LENGTH 84\n"
       << "#define BW_" << name << "_LEVEL " << LevelExpression{source.level} << "\n"
       << "\n/* Assembly sees the two constants only. */\n"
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
       << source.element_type << " bw_" << source.name << "[BW_" << name << "_LENGTH];\n"
       << "\n#ifdef __cplusplus\n}\n#endif\n#endif\n\n#endif\n";
}

void bw_format_c_definition(Text& text, const CSource& source) {
  put_first_comment(text, source, ".c");
  text << "#include \"bw_" << source.name << ".h\"\n\n"
       << source.element_type << " bw_" << source.name << "[BW_" << Upper{source.name}
       << "_LENGTH] = {";
  for (std::size_t i = 0; i < bw_entries; ++i)
    text << (i % 4 == 0 ? "\n\t" : " ") << "0x" << Hex{bw_new[i], 4} << ",";
  text << "\n};\n";
}

int bw_write_c_source(const CSource& source) {
  Text path_texts[2], file_texts[2];
  bool composed = true;
  for (int i : {header, definition}) {
    path_texts[i] << "bw_" << source.name << pair_files[i].suffix;
    pair_files[i].format(file_texts[i], source);
    composed = composed && !path_texts[i].failed() && !file_texts[i].failed();
  }
  PairFailure failure;
  failure.error = ENOMEM;
  if (composed) {
    char* const paths[2] = {path_texts[header].data(), path_texts[definition].data()};
    const std::string_view texts[2] = {file_texts[header].view(), file_texts[definition].view()};
    // Another run on the pair waits for this one, and this one for it. The lock holds the
    // signals back until it is let go of, after the renames: a signal that stops the run
    // stops it holding nothing another run waits for.
    DirectoryLock lock;
    (void)lock_directory(paths[header], LockKind::exclusive, &lock);
    failure = replace_pair(paths, texts);
    unlock_directory(&lock);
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
  const std::string_view first_line = slice(text, 0, text.find('\n'));
  const std::size_t at = first_line.find(level_words);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = slice(first_line, at + level_words.size());
  const std::size_t end = rest.find(' ');
  if (end == std::string_view::npos || end > 11) return false;
  char number[12] = {};
  std::memcpy(number, rest.data(), end);
  return bw_level_is_plain(number) && bw_parse_level(number, level);
}

int bw_check_c_source(const CSource& source) {
  Text path;
  path << "bw_" << source.name << ".c";
  if (path.failed()) {
    char reason[error_text_size];
    diagnose({"cannot read bw_", source.name, ".c: ", error_text(ENOMEM, reason)});
    return -1;
  }
  CheckedFile file;
  file.path = path.c_str();
  file.context = &source;
  file.level_of = level_for_check;
  file.update = source.update;
  // No run replaces the pair while it is compared, so that it is never seen half replaced.
  DirectoryLock lock;
  (void)lock_directory(file.path, LockKind::shared, &lock);
  file.kind = "table";
  file.format = definition_for_check;
  int status = bw_check_file(file, source.level);
  if (status == 0) {
    // ".h" in place of ".c", in the memory the path has.
    path.cut(path.size() - 2);
    path << ".h";
    file.kind = "header";
    file.format = header_for_check;
    status = bw_check_file(file, source.level);
  }
  unlock_directory(&lock);
  return status;
}
