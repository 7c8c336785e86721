/* Output to standard output, for a build that runs on this machine. */
#include <stdio.h>

#include "output.h"

void output_write(const char* text) { fputs(text, stdout); }

int main(void) { return firmware_run(); }
