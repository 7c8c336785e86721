/* tabmix.h: the tables of tabmix without running it, at compile time or at run time.
 *
 * A table is 84 uint16_t entries, 42 pairs: entry 2k is the value of pair k and entry
 * 2k + 1 its reciprocal. The table of a level moves each value from the medium preset
 * toward the small one by the level times a tenth of the distance between them (the tenth
 * truncated), modulo 65536, and gives it the reciprocal 262144 / value, truncated to 16
 * bits (0 for a value of 0). Every level gives exactly the table that
 * "tabmix <level> <name>" writes; tables repeat every 65536 levels.
 *
 *   const uint16_t bw_app[TABMIX_LENGTH] = TABMIX_TABLE(7);    C99, C++11: a constant
 *                                                                initialiser, storage yours
 *   tabmix_derive(level, table);                                 C, C++: at run time
 *   constexpr auto bw_app = tabmix::table(7);                    C++14: constexpr
 *
 * C99 or later, C++11 or later, freestanding: it includes <stdint.h> only, and <array>
 * from C++14 on where there is one. Names ending in an underscore are its own, its
 * parameters and locals too, so none shadows a name of the file that includes it. It is
 * included at file scope, inside extern "C" or not; inside a namespace it is not meant to
 * work. */

#ifndef TABMIX_H
#define TABMIX_H

#include <stdint.h>

/** Entries of every table: 42 pairs of a value and its reciprocal. */
#define TABMIX_LENGTH 84

/* The two presets, one pair to a line: X(a, pair, group, medium value, its stored
 * reciprocal, small value, its stored reciprocal) for the pairs 0 to 41 in order, a passed
 * on to each. Pairs come in groups of three (the group is the pair number divided by 3);
 * every small value is larger than the medium value of its pair. The stored reciprocals lie
 * close to 262144 / value but mostly differ from it: no table is derived from them. */
/* clang-format off */
#define TABMIX_PAIRS(X, a) \
  /*  pair group  medium value, recip    small value, recip */ \
  X(a,  0,  0,           60,  4399,           343,   764) \
  X(a,  1,  0,           20, 13220,            47,  5563) \
  X(a,  2,  0,           20, 13184,            47,  5537) \
  X(a,  3,  1,          146,  1801,           704,   373) \
  X(a,  4,  1,           68,  3882,           142,  1849) \
  X(a,  5,  1,           68,  3869,           142,  1843) \
  X(a,  6,  2,          179,  1466,           718,   365) \
  X(a,  7,  2,           67,  3893,           141,  1854) \
  X(a,  8,  2,           68,  3881,           142,  1845) \
  X(a,  9,  3,          172,  1522,           713,   368) \
  X(a, 10,  3,           68,  3882,           142,  1849) \
  X(a, 11,  3,           68,  3869,           142,  1843) \
  X(a, 12,  4,          354,   740,          1431,   183) \
  X(a, 13,  4,          194,  1353,           367,   715) \
  X(a, 14,  4,          194,  1349,           368,   713) \
  X(a, 15,  5,          371,   706,          1437,   182) \
  X(a, 16,  5,          194,  1353,           367,   715) \
  X(a, 17,  5,          194,  1349,           368,   713) \
  X(a, 18,  6,          370,   709,          1433,   183) \
  X(a, 19,  6,          194,  1353,           367,   715) \
  X(a, 20,  6,          194,  1349,           368,   713) \
  X(a, 21,  7,          737,   356,          2872,    91) \
  X(a, 22,  7,          471,   556,           795,   330) \
  X(a, 23,  7,          472,   555,           797,   329) \
  X(a, 24,  8,          748,   351,          2865,    92) \
  X(a, 25,  8,          471,   556,           794,   330) \
  X(a, 26,  8,          472,   555,           797,   329) \
  X(a, 27,  9,          748,   351,          2870,    91) \
  X(a, 28,  9,          471,   556,           794,   330) \
  X(a, 29,  9,          472,   555,           797,   329) \
  X(a, 30, 10,         1495,   175,          5729,    46) \
  X(a, 31, 10,          994,   264,          1625,   161) \
  X(a, 32, 10,          996,   263,          1630,   161) \
  X(a, 33, 11,         1501,   175,          5744,    46) \
  X(a, 34, 11,          995,   263,          1626,   161) \
  X(a, 35, 11,          997,   263,          1630,   161) \
  X(a, 36, 12,         1497,   175,          5757,    46) \
  X(a, 37, 12,          996,   263,          1627,   161) \
  X(a, 38, 12,          998,   263,          1631,   161) \
  X(a, 39, 13,         1500,   175,          5410,    48) \
  X(a, 40, 13,          990,   265,          1622,   162) \
  X(a, 41, 13,          991,   265,          1628,   161)
/* clang-format on */

/* The derivation, once for every form. A level is reduced modulo 65536 in unsigned
 * arithmetic before it is multiplied, and only the low 16 bits of a value are kept, so
 * nothing overflows for any level. tabmix_derive computes in unsigned int, whose products
 * may wrap where it has 16 bits, which leaves their low 16 bits as they are; the constant
 * forms compute in uint32_t, where nothing wraps, as a compiler may warn of a constant that
 * does (sdcc). */
#ifdef __cplusplus
#define TABMIX_CAST_(type, x) static_cast<type>(x)
#else
#define TABMIX_CAST_(type, x) ((type)(x))
#endif
#define TABMIX_LEVEL16_(type, level) (TABMIX_CAST_(type, level) & 0xFFFFu)
/* The tenth of the distance, truncated; positive, at most 426, for every pair. */
#define TABMIX_STEP_(medium, small) (((small) - (medium)) / 10)
#define TABMIX_VALUE_(medium, step, level16) (((medium) + (step) * (level16)) & 0xFFFFu)
/* 262144u has 32 bits or more wherever int has 16. A value of 0 is divided into as 1,
 * whose quotient, 262144, has 0 for its low 16 bits. */
#define TABMIX_RECIPROCAL_(value) ((262144u / ((value) + ((value) == 0u))) & 0xFFFFu)

#define TABMIX_MEDIUM_PAIR_(a, pair, group, medium, medium_recip, small, small_recip) \
  medium, medium_recip,
#define TABMIX_SMALL_PAIR_(a, pair, group, medium, medium_recip, small, small_recip) \
  small, small_recip,
#define TABMIX_PRESET_PAIR_(a, pair, group, medium, medium_recip, small, small_recip) \
  medium, TABMIX_STEP_(medium, small),
#define TABMIX_VALUE_OF_(level, medium, small) \
  TABMIX_VALUE_(medium, TABMIX_STEP_(medium, small), TABMIX_LEVEL16_(uint32_t, level))
#define TABMIX_LEVEL_PAIR_(level, pair, group, medium, medium_recip, small, small_recip) \
  TABMIX_CAST_(uint16_t, TABMIX_VALUE_OF_(level, medium, small)),                        \
      TABMIX_CAST_(uint16_t, TABMIX_RECIPROCAL_(TABMIX_VALUE_OF_(level, medium, small))),

/** The presets as braced initialisers of TABMIX_LENGTH entries, stored reciprocals
 * included: const uint16_t medium[TABMIX_LENGTH] = TABMIX_MEDIUM; */
#define TABMIX_MEDIUM \
  { TABMIX_PAIRS(TABMIX_MEDIUM_PAIR_, 0) }
#define TABMIX_SMALL \
  { TABMIX_PAIRS(TABMIX_SMALL_PAIR_, 0) }

/** The table of level, an integer constant expression (a negative one in parentheses), as a
 * braced initialiser of TABMIX_LENGTH constant expressions, valid for a static array in C99
 * and C++11: static const uint16_t bw_app[TABMIX_LENGTH] = TABMIX_TABLE(7); The element
 * type and where it puts the table (const, PROGMEM, __flash, __code, a section) are the
 * caller's. */
#define TABMIX_TABLE(level) \
  { TABMIX_PAIRS(TABMIX_LEVEL_PAIR_, level) }

/* Where tabmix_derive keeps its 42 medium values and 42 steps (168 bytes): a static const
 * array, which most targets leave in flash. Where const data is copied to RAM, as on AVR,
 * define both before including this header, for instance
 *   #include <avr/pgmspace.h>
 *   #define TABMIX_FLASH PROGMEM
 *   #define TABMIX_FLASH_READ(address) pgm_read_word(address)
 * TABMIX_FLASH qualifies the array (after its element type); TABMIX_FLASH_READ reads the
 * uint16_t at a const uint16_t TABMIX_FLASH *. */
#ifndef TABMIX_FLASH
#define TABMIX_FLASH
#endif
#ifndef TABMIX_FLASH_READ
#define TABMIX_FLASH_READ(address) (*(address))
#endif

/** Writes the table of level, any int32_t, into out. It needs no other table, does no 64-bit
 * arithmetic and divides only for the reciprocals, 32 bits by 16. */
static inline void tabmix_derive(int32_t level_, uint16_t out_[TABMIX_LENGTH]) {
  /* Each pair's medium value and step. */
  static const uint16_t TABMIX_FLASH presets_[TABMIX_LENGTH] = {
      TABMIX_PAIRS(TABMIX_PRESET_PAIR_, 0)};
  const unsigned level16_ = TABMIX_LEVEL16_(unsigned, level_);
  unsigned i_;
  for (i_ = 0; i_ < TABMIX_LENGTH; i_ += 2) {
    const unsigned value_ = TABMIX_VALUE_(TABMIX_FLASH_READ(&presets_[i_]),
                                          TABMIX_FLASH_READ(&presets_[i_ + 1]), level16_);
    out_[i_] = TABMIX_CAST_(uint16_t, value_);
    out_[i_ + 1] = TABMIX_CAST_(uint16_t, TABMIX_RECIPROCAL_(value_));
  }
}

#if defined(__cplusplus) && \
    (__cplusplus >= 201402L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201402L))
/* C++ linkage for what follows, also where the header is included inside extern "C", as C
 * headers are from C++: a template, <array>'s too, cannot have C linkage. */
extern "C++" {
#if defined(__has_include)
#if __has_include(<array>)
#define TABMIX_STD_ARRAY_ 1
#include <array>
#endif
#endif

namespace tabmix {

#ifdef TABMIX_STD_ARRAY_
/** A table: std::array where the standard library has it. */
using table_type = std::array<uint16_t, TABMIX_LENGTH>;
#else
/** A table, where there is no standard library (avr-g++): an array with the operator[],
 * size(), begin() and end() of std::array. */
struct table_type {
  using size_type = decltype(sizeof 0);
  uint16_t entries[TABMIX_LENGTH];
  constexpr uint16_t& operator[](size_type i) { return entries[i]; }
  constexpr const uint16_t& operator[](size_type i) const { return entries[i]; }
  static constexpr size_type size() { return TABMIX_LENGTH; }
  constexpr uint16_t* begin() { return entries; }
  constexpr uint16_t* end() { return entries + TABMIX_LENGTH; }
  constexpr const uint16_t* begin() const { return entries; }
  constexpr const uint16_t* end() const { return entries + TABMIX_LENGTH; }
};
#endif

/** The table of level, any int32_t; constexpr, so usable in static_assert:
 * static_assert(tabmix::table(10)[0] == 340, ""); const, as std::array's operator[] is
 * constexpr only for a const array before C++17. */
constexpr const table_type table(int32_t level_) { return table_type{TABMIX_TABLE(level_)}; }

}  // namespace tabmix
}  // extern "C++"
#endif

#endif /* TABMIX_H */
