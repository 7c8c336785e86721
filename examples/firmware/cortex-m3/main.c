/* Prints the table that the build compiled in, bw_app, one entry per line, once it has
 * checked every entry against the table that tabmix.h derives for the same level. */
#include <stdint.h>
#include <tabmix.h>

#include "bw_app.h"
#include "output.h"

#if BW_APP_LENGTH != TABMIX_LENGTH
#error "bw_app.h and tabmix.h disagree on a table's length"
#endif

/* Writes value in decimal and a newline. */
static void write_line(unsigned value) {
  char text[12];
  char* digits = text + sizeof text - 1;
  *digits = '\0';
  *--digits = '\n';
  do *--digits = (char)('0' + value % 10u);
  while ((value /= 10u) != 0u);
  output_write(digits);
}

int main(void) {
  uint16_t derived[TABMIX_LENGTH];
  unsigned i;
  tabmix_derive(BW_APP_LEVEL, derived);
  for (i = 0; i < BW_APP_LENGTH; i++) {
    if (bw_app[i] != derived[i]) {
      output_write("bw_app differs from tabmix_derive at entry ");
      write_line(i);
      return 1;
    }
  }
  for (i = 0; i < BW_APP_LENGTH; i++) write_line(bw_app[i]);
  return 0;
}
