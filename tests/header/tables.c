/* The table of every level of the sample (levels.h, as for levels.c) as TABMIX_TABLE gives
 * it in a static array, for a compiler that is only asked to compile it. */
#include "levels.h"

#include <tabmix.h>

#define TABLE(level) TABMIX_TABLE(level),
const uint16_t tabmix_sample_tables[][TABMIX_LENGTH] = {SAMPLE(TABLE)};
