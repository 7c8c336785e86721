/* Where the firmware's text goes, one unit per kind of target. */
#ifndef OUTPUT_H
#define OUTPUT_H

/* Writes the string <text>. */
void output_write(const char* text);

#endif
