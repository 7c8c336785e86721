/* Where the firmware's text goes, and how it starts: one unit per kind of target, compiled
 * as C, or as C++ in a project that enables only C++. */
#ifndef OUTPUT_H
#define OUTPUT_H

/* Writes the string <text>. */
void output_write(const char* text);

/* Writes the tables; returns 0. The output unit calls it from main or its start-up. */
int firmware_run(void);

#endif
