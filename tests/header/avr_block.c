/* Runs a block of docs/firmware.md's AVR section on the ATmega328P, writing to its serial
 * port (USART0) what the block's functions give: "constant:" and the 84 entries of its
 * bw_app, read through app_entry; where the block has use_level, "derived <level>:" and the
 * table it derives into bw_now, for a few levels; then "exit 0", the line on which
 * examples/firmware/avr/run-uno stops qemu. */
#include <avr/io.h>
#include <stdint.h>

uint16_t app_entry(unsigned i);
/* Weak: a block may have no table derived at run time. */
extern uint16_t bw_now[84] __attribute__((weak));
void use_level(int32_t level) __attribute__((weak));

static void output_write(const char* text) {
  for (; *text != '\0'; text++) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (unsigned char)*text;
  }
}

/* Writes value in decimal after a space. */
static void write_number(long value) {
  char text[16];
  char* digits = text + sizeof text - 1;
  unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
  *digits = '\0';
  do *--digits = (char)('0' + magnitude % 10u);
  while ((magnitude /= 10u) != 0u);
  if (value < 0) *--digits = '-';
  *--digits = ' ';
  output_write(digits);
}

int main(void) {
  static const int32_t levels[] = {7, 0, -1, 4679, 32767};
  unsigned i, k;
  UBRR0 = 103;
  UCSR0B = 1 << TXEN0;
  UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
  output_write("constant:");
  for (i = 0; i < 84; i++) write_number(app_entry(i));
  output_write("\n");
  if (use_level) {
    for (k = 0; k < sizeof levels / sizeof levels[0]; k++) {
      use_level(levels[k]);
      output_write("derived");
      write_number(levels[k]);
      output_write(":");
      for (i = 0; i < 84; i++) write_number(bw_now[i]);
      output_write("\n");
    }
  }
  output_write("exit 0\n");
  for (;;) {
  }
}
