/* Prints the first pair of the table that tables/meson.build generates. */
#include <stdio.h>

#define u16 static const unsigned short
#include "bw_app"

int main(void) {
  printf("%u %u\n", (unsigned)bw_app[0], (unsigned)bw_app[1]);
  return 0;
}
