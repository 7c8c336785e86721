/* bw_app.h: the level 7 table of tabmix, 42 pairs of a value and its reciprocal. */
#ifndef BW_APP_H
#define BW_APP_H

#define BW_APP_LENGTH 84
#define BW_APP_LEVEL 7

/* Assembly sees the two constants only. */
#ifndef __ASSEMBLER__
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Entry 2k is the value of pair k, entry 2k + 1 its reciprocal, 262144 / value. */
extern const uint16_t bw_app[BW_APP_LENGTH];

#ifdef __cplusplus
}
#endif
#endif

#endif
