// Turning a level text into a level, and deriving the level table with its trace.

#ifndef TABMIX_BW_LEVEL_H_
#define TABMIX_BW_LEVEL_H_

#include <cstddef>
#include <cstdint>

#include "bw_tables.h"

/// Converts a level text as atoi does: leading white space skipped, an optional sign, then
/// decimal digits up to the first other character; a text without digits gives 0. Returns
/// false, leaving *level untouched, when that number lies outside the signed 32-bit range.
bool bw_parse_level(const char* text, std::int32_t* level);

/// Returns true when bw_parse_level reads all of text: leading white space, an optional sign
/// and one or more decimal digits, then nothing else (trailing white space included). Any
/// other text, the empty one too, is read only in part.
bool bw_level_is_plain(const char* text);

/// Returns 262144 / v rounded down and reduced modulo 65536; 0 for v = 0.
u16 bw_reciprocal(u16 v);

/// Fills every entry of bw_new for level: each value moves from bw_medium toward bw_small by
/// level times a tenth of their distance (the tenth truncated), modulo 65536, and each
/// reciprocal is bw_reciprocal of the new value. Any level is valid.
void bw_derive_level(std::int32_t level);

/// The longest trace bw_format_trace writes: 42 lines of at most 44 bytes.
constexpr std::size_t bw_trace_max = bw_pairs * 44;

/// Writes the trace of bw_new against the presets into out, which holds at least
/// bw_trace_max bytes, and returns its length. One line per pair, in pair order:
/// "new = small(small recip), medium(medium recip) => new recip".
std::size_t bw_format_trace(char* out);

#endif  // TABMIX_BW_LEVEL_H_
