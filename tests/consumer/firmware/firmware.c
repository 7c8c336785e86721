/* Writes both compiled tables, one line each: the name and the 84 entries in decimal. */
#include "bw_first.h"
#include "bw_second.h"
#include "output.h"

/* The project's own u16, which the tables' headers leave alone. */
typedef unsigned short u16;

/* Writes <value> in decimal, then <end>. */
static void put_number(u16 value, char end) {
  char text[7];
  char* at = text + sizeof text;
  *--at = '\0';
  *--at = end;
  do {
    *--at = (char)('0' + value % 10u);
    value = (u16)(value / 10u);
  } while (value != 0u);
  output_write(at);
}

/* Writes "<name>: <entries>\n"; <read> gives entry <i> of <length>. */
static void put_table(const char* name, u16 (*read)(unsigned i), unsigned length) {
  unsigned i;
  output_write(name);
  output_write(": ");
  for (i = 0; i < length; i++) put_number(read(i), i + 1u < length ? ' ' : '\n');
}

/* An entry of a table in AVR flash (PROGMEM) is read with pgm_read_word: a plain read
 * would read RAM at the same address. */
#ifdef TABLE_PROGMEM
#include <avr/pgmspace.h>
#define ENTRY(table, i) ((u16)pgm_read_word(&(table)[i]))
/* ESP8266 flash, where .irom.text lies, answers only aligned 32-bit loads: an entry is read
 * as the half of the word that holds it (the low half for an even index, the core being
 * little-endian); volatile keeps the compiler from making that a 16-bit load. */
#elif defined TABLE_IROM
#define ENTRY(table, i) \
  ((u16)(((const volatile uint32_t*)(const volatile void*)(table))[(i) / 2u] >> ((i) % 2u * 16u)))
#else
#define ENTRY(table, i) ((u16)(table)[i])
#endif

static u16 first(unsigned i) { return ENTRY(bw_first, i); }
static u16 second(unsigned i) { return ENTRY(bw_second, i); }

int firmware_run(void) {
  put_table("bw_first", first, BW_FIRST_LENGTH);
  put_table("bw_second", second, BW_SECOND_LENGTH);
  return 0;
}
