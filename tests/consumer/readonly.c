/*
 * Prints three entries of the included table.
 */
#include <stdio.h>

/* Precedes the include, so u16 there expands to const. */
#define u16 static const unsigned short
#include "bw_readonly"

int main(void) {
  printf("%u %u %u\n", (unsigned)bw_readonly[0], (unsigned)bw_readonly[1],
         (unsigned)bw_readonly[83]);
  return 0;
}
