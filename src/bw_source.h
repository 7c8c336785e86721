// The level table as C source: an array definition of 84 u16 entries, written to a file
// named after the array.

#ifndef TABMIX_BW_SOURCE_H_
#define TABMIX_BW_SOURCE_H_

#include <cstdint>
#include <string_view>

class Text;

/// Appends to text the definition of the array "bw_" + name holding bw_new. The name is used
/// verbatim.
void bw_format_source(Text& text, std::string_view name);

/// Tells whether "bw_" + name is a C identifier: ASCII letters, digits and underscores only.
bool bw_is_identifier(std::string_view name);

/// Writes the array definition into the file "bw_" + name, relative to the current directory,
/// replacing it whole as replace_file does. Returns 0, or -1 after printing why on standard
/// error.
int bw_write_source(const char* name);

/// The level whose table text, a file of bw_format_source's form for name, seems to hold,
/// judging by one of its values: the level in -32768 to 32767 that gives it, as every table
/// repeats itself every 65536 levels. False when text has no such value where the file
/// has it.
bool bw_source_level(std::string_view name, std::string_view text, std::int32_t* level);

/// Compares the file "bw_" + name with the array definition of level, whose table bw_new
/// holds, as bw_check_file does; the messages of a difference end with update, the command
/// that would write the file, unless it is empty. Returns 0, bw_check_differs or -1.
int bw_check_source(const char* name, std::int32_t level, std::string_view update = {});

#endif  // TABMIX_BW_SOURCE_H_
