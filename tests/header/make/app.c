/* Prints the level 7 table: "7:" and its entries in hexadecimal. */
#include <stdio.h>
#include <tabmix.h>

static const uint16_t bw_app[TABMIX_LENGTH] = TABMIX_TABLE(7);

int main(void) {
  unsigned i;
  printf("7:");
  for (i = 0; i < TABMIX_LENGTH; i++) printf(" 0x%04x", (unsigned)bw_app[i]);
  printf("\n");
  return 0;
}
