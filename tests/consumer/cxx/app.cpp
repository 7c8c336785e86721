/*
 * Prints bw_app's first two entries and its last.
 */
#include <cstdio>

#include "bw_app.h"

int main() {
  // Passed bare, a uint16_t would promote to int; %u takes unsigned.
  std::printf("%u %u %u\n", unsigned{bw_app[0]}, unsigned{bw_app[1]},
              unsigned{bw_app[BW_APP_LENGTH - 1]});
  return 0;
}
