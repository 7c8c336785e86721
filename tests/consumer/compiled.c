/*
 * Prints the first two entries and the last of bw_compiled.
 */
#include <stdio.h>

#include "bw_compiled.h"

int main(void) {
  printf("%u %u %u\n", (unsigned)bw_compiled[0], (unsigned)bw_compiled[1],
         (unsigned)bw_compiled[BW_COMPILED_LENGTH - 1]);
  return 0;
}
