/*
 * Prints entries 0, 1 and 83 of the included bw_shared.
 */
#include <stdio.h>

typedef unsigned short u16;
#include "bw_shared"

int main(void) {
  printf("%u %u %u\n", (unsigned)bw_shared[0], (unsigned)bw_shared[1], (unsigned)bw_shared[83]);
  return 0;
}
