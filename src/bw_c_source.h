// The level table as a compiled pair: bw_<name>.c, which defines the array, and
// bw_<name>.h, which declares it for C, C++ and assembly.

#ifndef TABMIX_BW_C_SOURCE_H_
#define TABMIX_BW_C_SOURCE_H_

#include <cstdint>
#include <string_view>

class Text;

/// What the pair says besides the entries of bw_new.
struct CSource {
  std::string_view name;  ///< the array is "bw_" + name, a C identifier
  std::int32_t level = 0;
  std::string_view element_type = "const uint16_t";
  /// Headers the declaration needs, each "#include <h>", or as written when <h> or "h".
  char* const* includes = nullptr;
  int include_count = 0;
  /// The command that would write the pair, which --check's messages of a difference end
  /// with; empty for none.
  std::string_view update;
};

/// Tells whether the names of the pair for name (bw_<name>, BW_<NAME>_H ...) hold "__",
/// which C++ reserves: those of an empty name, and of one that begins or ends with '_' or
/// holds "__".
bool bw_c_names_are_reserved(std::string_view name);

/// Appends bw_<name>.h to text. The header: a first comment naming tabmix and the level, the guard
/// BW_<NAME>_H (NAME in ASCII upper case), BW_<NAME>_LENGTH and BW_<NAME>_LEVEL, and outside
/// __ASSEMBLER__ <stdint.h>, the includes and the extern declaration, in extern "C" for C++.
void bw_format_c_header(Text& text, const CSource& source);

/// Appends bw_<name>.c to text: the definition of the array holding bw_new, which includes only the
/// header.
void bw_format_c_definition(Text& text, const CSource& source);

/// Writes bw_<name>.h and bw_<name>.c, relative to the current directory, as one: each is
/// replaced whole as replace_file does, both are written in full before either takes its
/// place, signals are held back from the first temporary file to the last rename, and a
/// header already in place is put back when the definition cannot follow it. Runs that
/// write or check the pair in the same directory wait for each other (lock_directory);
/// where no lock can be had, the run goes on without. Returns 0, or -1 after printing why on
/// standard error.
int bw_write_c_source(const CSource& source);

/// The level that a file of the pair names in its first comment; false when it names none.
bool bw_c_source_level(std::string_view text, std::int32_t* level);

/// Compares bw_<name>.c, then bw_<name>.h, with what bw_write_c_source writes, as
/// bw_check_file does, up to the first that differs, while no run writes the pair (the
/// shared lock_directory). Returns 0, bw_check_differs or -1.
int bw_check_c_source(const CSource& source);

#endif  // TABMIX_BW_C_SOURCE_H_
