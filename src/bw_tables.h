// The tables every run works with: the two constant presets and the level table derived
// from them.

#ifndef TABMIX_BW_TABLES_H_
#define TABMIX_BW_TABLES_H_

#include <cstddef>
#include <cstdint>

/// Entry type of every table, and the element type the generated file names.
using u16 = std::uint16_t;

/// Every table holds 42 pairs of entries: entry 2k is the value of pair k, entry 2k + 1 its
/// reciprocal.
constexpr std::size_t bw_pairs = 42;
constexpr std::size_t bw_entries = 2 * bw_pairs;

/// The preset that level 0 reproduces.
extern const u16 bw_medium[bw_entries];

/// The preset toward which each unit of level moves a tenth of the distance from bw_medium.
/// Every value of it is larger than the bw_medium value of the same pair.
extern const u16 bw_small[bw_entries];

/// The level table: all zero until bw_derive_level fills it.
extern u16 bw_new[bw_entries];

#endif  // TABMIX_BW_TABLES_H_
