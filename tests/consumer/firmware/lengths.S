/* The tables' lengths as data, from their headers, which assembly can include. */
#include "bw_first.h"
#include "bw_second.h"

	.section .rodata
	.global table_lengths
	.balign 4
table_lengths:
	.word BW_FIRST_LENGTH, BW_SECOND_LENGTH
