/*
 * Writes to bw_plain without changing it, then prints three entries.
 */
#include <stdio.h>

typedef unsigned short u16;
#include "bw_plain"

int main(void) {
  bw_plain[0] += 0; /* the array is writable */
  printf("%u %u %u\n", (unsigned)bw_plain[0], (unsigned)bw_plain[1], (unsigned)bw_plain[83]);
  return 0;
}
