/* Prints a sample of levels, one a line, each once, in increasing order: for every pair the
 * levels on either side of its value's first wrap-around above 0 and below 0, the levels
 * that bring some value to 0 to 5 (the reciprocal's exceptions are 0 to 4), the ends of a
 * period of 65536 levels and of the signed 32-bit range, the usual levels, and levels spread
 * over the period. INT32_MIN
 * is printed as (-2147483647 - 1), as C needs it. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <tabmix.h>

#define PAIR(a, pair, group, medium, medium_recip, small, small_recip) \
  {medium, TABMIX_STEP_(medium, small)},
static const struct preset { long medium, step; } pairs[] = {TABMIX_PAIRS(PAIR, 0)};

static long levels[4096];
static size_t count;

static void add(long level) {
  size_t i;
  for (i = 0; i < count; i++) {
    if (levels[i] == level) return;
  }
  levels[count++] = level;
}

static int compare(const void* a, const void* b) {
  const long x = *(const long*)a, y = *(const long*)b;
  return (x > y) - (x < y);
}

int main(void) {
  /* clang-format off */
  static const long ends[] = {INT32_MIN, INT32_MIN + 1L, -65537, -65536, -32768, -32767, -1, 0,
                              1, 2, 3, 5, 7, 10, 11, 32766, 32767, 65535, 65536,
                              INT32_MAX - 1L, INT32_MAX};
  /* clang-format on */
  size_t i, k;
  long level;
  for (i = 0; i < sizeof ends / sizeof ends[0]; i++) add(ends[i]);
  /* And levels spread over the period. */
  for (level = -32768; level <= 32767; level += 1021) add(level);
  for (k = 0; k < sizeof pairs / sizeof pairs[0]; k++) {
    const long medium = pairs[k].medium, step = pairs[k].step;
    /* The first level whose value reaches 65536, and the first whose value falls below 0. */
    const long up = (65536 - medium + step - 1) / step, down = -(medium / step + 1);
    add(up - 1);
    add(up);
    add(down);
    add(down + 1);
    for (level = -32768; level <= 32767; level++) {
      if (((medium + step * level) % 65536 + 65536) % 65536 <= 5) add(level);
    }
  }
  qsort(levels, count, sizeof levels[0], compare);
  for (i = 0; i < count; i++) {
    if (levels[i] == INT32_MIN)
      printf("(-2147483647 - 1)\n");
    else
      printf("%ld\n", levels[i]);
  }
  return 0;
}
