#include "bw_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bw_tables.h"
#include "error_text.h"
#include "output.h"
#include "replace_file.h"
#include "text.h"

std::size_t bw_format_source(std::string_view name, char* out) {
  char* p = put_text(out, "u16\tbw_");
  p = put_text(p, name);
  p = put_text(p, "[84] = \n{");
  for (std::size_t i = 0; i < bw_entries; ++i) {
    if (i % 4 == 0) p = put_text(p, "\n\t");
    p = put_text(p, "0x");
    p = put_hex4(p, bw_new[i]);
    p = put_text(p, ", ");
  }
  p = put_text(p, "\n};\n");
  return static_cast<std::size_t>(p - out);
}

bool bw_is_identifier(std::string_view name) {
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

int bw_write_source(const char* name) {
  const std::size_t name_size = std::strlen(name);
  const std::size_t path_size = sizeof "bw_" + name_size;  // with the terminating zero
  // One block holds the file name and the file's text; both grow with the name.
  char* block = static_cast<char*>(std::malloc(path_size + bw_source_size(name_size)));
  int error = ENOMEM;
  if (block != nullptr) {
    char* path = block;
    *put_text(put_text(path, "bw_"), name) = '\0';
    char* text = block + path_size;
    error = replace_file(path, text, bw_format_source(name, text));
    std::free(block);
  }
  if (error != 0) {
    char reason[error_text_size];
    diagnose({"cannot write bw_", name, ": ", error_text(error, reason)});
    return -1;
  }
  return 0;
}
