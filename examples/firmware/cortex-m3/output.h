/* The firmware's output: the target's start-up code provides it. */
#ifndef OUTPUT_H
#define OUTPUT_H

/* Writes the string text. */
void output_write(const char* text);

#endif
