// Prints the table that tabmix writes into this folder, bw_app.c and bw_app.h, in flash
// (PROGMEM): each entry is read with pgm_read_word, since a plain bw_app[i] would read RAM.
#include "bw_app.h"

void setup() {
  Serial.begin(9600);
  for (unsigned i = 0; i < BW_APP_LENGTH; i++) Serial.println(pgm_read_word(&bw_app[i]));
}

void loop() {}
