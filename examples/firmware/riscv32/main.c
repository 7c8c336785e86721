/* Prints the table that the build compiled in, bw_app, one entry per line, once it has
 * checked every entry against the table that tabmix.h derives for the same level. picolibc's
 * printf writes through semihosting, and the status main returns ends qemu with it. */
#include <stdint.h>
#include <stdio.h>
#include <tabmix.h>

#include "bw_app.h"

#if BW_APP_LENGTH != TABMIX_LENGTH
#error "bw_app.h and tabmix.h disagree on a table's length"
#endif

int main(void) {
  uint16_t derived[TABMIX_LENGTH];
  unsigned i;
  tabmix_derive(BW_APP_LEVEL, derived);
  for (i = 0; i < BW_APP_LENGTH; i++) {
    if (bw_app[i] != derived[i]) {
      printf("bw_app[%u] is %u, tabmix_derive gives %u\n", i, (unsigned)bw_app[i],
             (unsigned)derived[i]);
      return 1;
    }
  }
  for (i = 0; i < BW_APP_LENGTH; i++) printf("%u\n", (unsigned)bw_app[i]);
  return 0;
}
