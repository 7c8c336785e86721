/* Every form of tabmix.h, compiled as C and as C++: the constant initialisers in static
 * arrays, the run-time function, and from C++14 on the constexpr table in static_assert. */
#include <tabmix.h>

static const uint16_t level_7[TABMIX_LENGTH] = TABMIX_TABLE(7);
static const uint16_t level_min[TABMIX_LENGTH] = TABMIX_TABLE(-2147483647 - 1);
static const uint16_t zero_value[TABMIX_LENGTH] = TABMIX_TABLE(4679);
static const uint16_t medium[TABMIX_LENGTH] = TABMIX_MEDIUM;
static const uint16_t small[TABMIX_LENGTH] = TABMIX_SMALL;

/* C++14 or later, as __cplusplus says, or as MSVC's _MSVC_LANG does where MSVC leaves
 * __cplusplus at 199711L (without /Zc:__cplusplus). */
#if defined(__cplusplus) && \
    (__cplusplus >= 201402L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201402L))
static_assert(tabmix::table(7)[0] == 256 && tabmix::table(7)[1] == 1024, "level 7");
static_assert(tabmix::table(4679)[1] == 0, "a value of 0");
#endif

/* Whether tabmix_derive gives level 7's table, and the presets are what they are. */
int use_tabmix(void);
int use_tabmix(void) {
  uint16_t derived[TABMIX_LENGTH];
  unsigned i;
  tabmix_derive(7, derived);
  for (i = 0; i < TABMIX_LENGTH; i++) {
    if (derived[i] != level_7[i]) return 0;
  }
  return level_min[1] == 4369 && zero_value[1] == 0 && medium[1] == 4399 && small[1] == 764;
}
