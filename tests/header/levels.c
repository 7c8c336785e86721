/* The table of every level of a sample, as TABMIX_TABLE gives it in static arrays, printed
 * one level a line, "<level>: <entries in hexadecimal>"; a level whose table tabmix_derive
 * gives otherwise fails the run, named on standard error. levels.h, made by the test,
 * defines SAMPLE(X) as X(<level>) for each level. */
#include "levels.h"

#include <stdio.h>
#include <tabmix.h>

#define TABLE(level) TABMIX_TABLE(level),
#define LEVEL(level) level,
static const uint16_t tables[][TABMIX_LENGTH] = {SAMPLE(TABLE)};
static const int32_t levels[] = {SAMPLE(LEVEL)};

int main(void) {
  unsigned i, j;
  for (i = 0; i < sizeof levels / sizeof levels[0]; i++) {
    uint16_t derived[TABMIX_LENGTH];
    tabmix_derive(levels[i], derived);
    printf("%ld:", (long)levels[i]);
    for (j = 0; j < TABMIX_LENGTH; j++) {
      printf(" 0x%04x", (unsigned)tables[i][j]);
      if (derived[j] != tables[i][j]) {
        fprintf(stderr, "level %ld, entry %u: tabmix_derive gives %u, TABMIX_TABLE %u\n",
                (long)levels[i], j, (unsigned)derived[j], (unsigned)tables[i][j]);
        return 1;
      }
    }
    printf("\n");
  }
  return 0;
}
