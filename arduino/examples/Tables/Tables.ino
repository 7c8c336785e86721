// The tables of tabmix with no generator step: level 7's made by the compiler and kept in
// flash, and the table of a level chosen at run time (from EEPROM, a knob, a calibration)
// derived into RAM. Prints both through the serial port, one entry a line.

// tabmix_derive keeps its presets in flash too, read as PROGMEM is.
#define TABMIX_FLASH PROGMEM
#define TABMIX_FLASH_READ(address) pgm_read_word(address)
#include <tabmix.h>

// In flash: each entry is read with pgm_read_word, as bw_app[i] would read RAM.
const uint16_t bw_app[TABMIX_LENGTH] PROGMEM = TABMIX_TABLE(7);

uint16_t bw_run[TABMIX_LENGTH];

void setup() {
  Serial.begin(9600);
  for (unsigned i = 0; i < TABMIX_LENGTH; i++) Serial.println(pgm_read_word(&bw_app[i]));
  const int32_t level = 3;  // or a setting read at run time
  tabmix_derive(level, bw_run);
  for (unsigned i = 0; i < TABMIX_LENGTH; i++) Serial.println(bw_run[i]);
}

void loop() {}
