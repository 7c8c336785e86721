/* Firmware that has its tables from tabmix.h alone: it derives the table of each level of
 * DERIVED with tabmix_derive, and holds the table of each level of CONSTANT as
 * TABMIX_TABLE gives it, in the memory that TABLE_TYPE names. It writes each, one line:
 * "derived <level>: <entries>" or "constant <level>: <entries>", the entries in decimal,
 * then "end". levels.h, made by the test, defines DERIVED(X) and CONSTANT(X) as X(<level>)
 * for each level. */
#include <stdint.h>

/* Where AVR keeps constants in flash, everything is read with pgm_read_*: the levels, the
 * tables, and the presets of tabmix_derive too. */
#ifdef TABLE_PROGMEM
#include <avr/pgmspace.h>
#define TABMIX_FLASH PROGMEM
#define TABMIX_FLASH_READ(address) pgm_read_word(address)
#define READ_LEVEL(address) ((int32_t)pgm_read_dword(address))
#define READ_ENTRY(address) ((uint16_t)pgm_read_word(address))
#else
#define READ_LEVEL(address) (*(address))
#define READ_ENTRY(address) (*(address))
#endif
#include <tabmix.h>

#include "levels.h"
#include "output.h"

#define LEVEL(level) level,
#define TABLE(level) TABMIX_TABLE(level),
static const int32_t TABMIX_FLASH derived_levels[] = {DERIVED(LEVEL)};
static const int32_t TABMIX_FLASH constant_levels[] = {CONSTANT(LEVEL)};
extern TABLE_TYPE bw_constant[][TABMIX_LENGTH];
TABLE_TYPE bw_constant[][TABMIX_LENGTH] = {CONSTANT(TABLE)};

/* The table written next: derived, or copied from bw_constant. The 8051 keeps it in its
 * external RAM, as 168 bytes do not fit the internal one. */
#ifdef __SDCC_mcs51
static __xdata uint16_t table[TABMIX_LENGTH];
#else
static uint16_t table[TABMIX_LENGTH];
#endif

/* Writes <value> in decimal, with "-" before it when <negative>, then <end>. */
static void put_number(uint32_t value, int negative, char end) {
  char text[13];
  char* at = text + sizeof text;
  *--at = '\0';
  *--at = end;
  do {
    *--at = (char)('0' + value % 10u);
    value /= 10u;
  } while (value != 0u);
  if (negative) *--at = '-';
  output_write(at);
}

/* Writes "<what> <level>: <entries of table>\n". */
static void put_table(const char* what, int32_t level) {
  unsigned i;
  output_write(what);
  /* The magnitude in unsigned arithmetic, which has room for INT32_MIN's. */
  put_number(level < 0 ? 0u - (uint32_t)level : (uint32_t)level, level < 0, ':');
  for (i = 0; i < TABMIX_LENGTH; i++) {
    output_write(" ");
    put_number(table[i], 0, i + 1u < TABMIX_LENGTH ? '\0' : '\n');
  }
}

int firmware_run(void) {
  unsigned t, i;
  for (t = 0; t < sizeof derived_levels / sizeof derived_levels[0]; t++) {
    const int32_t level = READ_LEVEL(&derived_levels[t]);
    tabmix_derive(level, table);
    put_table("derived ", level);
  }
  for (t = 0; t < sizeof constant_levels / sizeof constant_levels[0]; t++) {
    for (i = 0; i < TABMIX_LENGTH; i++) table[i] = READ_ENTRY(&bw_constant[t][i]);
    put_table("constant ", READ_LEVEL(&constant_levels[t]));
  }
  output_write("end\n");
  return 0;
}
