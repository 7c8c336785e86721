/* Output through the ATmega328P's USART0, which qemu's Arduino Uno shows as its serial
 * port: 8 bits, no parity, one stop bit; the speed does not matter there. */
#include <avr/io.h>

#include "output.h"

void output_write(const char* text) {
  for (; *text != '\0'; text++) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (unsigned char)*text;
  }
}

int main(void) {
  UBRR0 = 103; /* 9600 baud from 16 MHz */
  UCSR0B = 1 << TXEN0;
  UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
  return firmware_run();
}
