// The two preset tables, from the public header, which holds them one pair to a line, and
// the level table derived from them.

#include "bw_tables.h"

#include "tabmix.h"

static_assert(bw_entries == TABMIX_LENGTH);

const u16 bw_medium[bw_entries] = TABMIX_MEDIUM;
const u16 bw_small[bw_entries] = TABMIX_SMALL;

u16 bw_new[bw_entries];
