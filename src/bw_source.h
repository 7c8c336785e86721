// The level table as C source: an array definition of 84 u16 entries, written to a file
// named after the array.

#ifndef TABMIX_BW_SOURCE_H_
#define TABMIX_BW_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Size in bytes of the array definition for a name of name_size bytes.
constexpr std::size_t bw_source_size(std::size_t name_size) {
  constexpr std::size_t header = sizeof "u16\tbw_" - 1 + sizeof "[84] = \n" - 1;
  constexpr std::size_t lines = 21 * (sizeof "\n\t" - 1 + 4 * sizeof "0x0000, " - 4);
  return header + name_size + sizeof "{" - 1 + lines + sizeof "\n};\n" - 1;
}

/// Writes the definition of the array "bw_" + name holding bw_new into out, which holds at
/// least bw_source_size(name.size()) bytes, and returns its length. The name is used verbatim.
std::size_t bw_format_source(std::string_view name, char* out);

/// Tells whether "bw_" + name is a C identifier: ASCII letters, digits and underscores only.
bool bw_is_identifier(std::string_view name);

/// Writes the array definition into the file "bw_" + name, relative to the current directory,
/// replacing it whole as replace_file does. Returns 0, or -1 after printing why on standard
/// error.
int bw_write_source(const char* name);

/// The level whose table text, a file of bw_format_source's form, seems to hold, judging by
/// one of its values: the level in -32768 to 32767 that gives it, as every table repeats
/// itself every 65536 levels. False when text has no such value.
bool bw_source_level(std::string_view text, std::int32_t* level);

/// Compares the file "bw_" + name with the array definition of level, whose table bw_new
/// holds, as bw_check_file does; the messages of a difference end with update, the command
/// that would write the file, unless it is empty. Returns 0, bw_check_differs or -1.
int bw_check_source(const char* name, std::int32_t level, std::string_view update = {});

#endif  // TABMIX_BW_SOURCE_H_
