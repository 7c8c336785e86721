/* Prints the table that the build compiled into flash, bw_app, one entry per line on the
 * serial port (USART0), once it has checked every entry against the table that tabmix.h
 * derives for the same level. Its last line, "exit <status>", is for run-uno, which stops
 * qemu on it. */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

/* tabmix_derive's presets in flash too, read as flash is read. */
#define TABMIX_FLASH PROGMEM
#define TABMIX_FLASH_READ(address) pgm_read_word(address)
#include <tabmix.h>

#include "bw_app.h"

#if BW_APP_LENGTH != TABMIX_LENGTH
#error "bw_app.h and tabmix.h disagree on a table's length"
#endif

/* Writes text to USART0: 8 bits, no parity, one stop bit. */
static void output_write(const char* text) {
  for (; *text != '\0'; text++) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (unsigned char)*text;
  }
}

/* Writes value in decimal and a newline. */
static void write_line(unsigned value) {
  char text[8];
  char* digits = text + sizeof text - 1;
  *digits = '\0';
  *--digits = '\n';
  do *--digits = (char)('0' + value % 10u);
  while ((value /= 10u) != 0u);
  output_write(digits);
}

/* Checks and prints the table; returns the status that the last line gives. */
static int run(void) {
  static uint16_t derived[TABMIX_LENGTH];
  unsigned i;
  tabmix_derive(BW_APP_LEVEL, derived);
  for (i = 0; i < BW_APP_LENGTH; i++) {
    if (pgm_read_word(&bw_app[i]) != derived[i]) {
      output_write("bw_app differs from tabmix_derive at entry\n");
      write_line(i);
      return 1;
    }
  }
  for (i = 0; i < BW_APP_LENGTH; i++) write_line(pgm_read_word(&bw_app[i]));
  return 0;
}

int main(void) {
  UBRR0 = 103; /* 9600 baud from the Uno's 16 MHz */
  UCSR0B = 1 << TXEN0;
  UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
  output_write(run() == 0 ? "exit 0\n" : "exit 1\n");
  for (;;) {
  }
}
