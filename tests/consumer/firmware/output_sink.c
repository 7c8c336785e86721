/* Output to a byte that nothing reads, for a target that is only linked. */
#include "output.h"

static volatile char sink;

void output_write(const char* text) {
  while (*text != '\0') sink = *text++;
}

int main(void) { return firmware_run(); }
