// Writing to file descriptors: whole buffers, and the program's diagnostics.

#ifndef TABMIX_OUTPUT_H_
#define TABMIX_OUTPUT_H_

#include <cstddef>
#include <initializer_list>
#include <string_view>

class Text;

/// The descriptors of standard output and standard error, the same on every system.
constexpr int standard_output = 1;
constexpr int standard_error = 2;

/// Writes all size bytes of data to fd, resuming after partial writes and interruptions.
/// Returns false with errno set when a write fails.
bool write_all(int fd, const char* data, std::size_t size);

/// Appends to text a message of the program, one line and then trailer: "tabmix: ", each of
/// the parts as Shown shows it, a newline, and trailer as it is (empty, or lines of the
/// program's own).
void compose_message(Text& text, std::initializer_list<std::string_view> parts,
                     std::string_view trailer);

/// Prints "tabmix: " followed by the parts and a newline to standard error, in one write. The
/// parts show as valid UTF-8, and a control character in them (a newline, ESC, a
/// bidirectional override) as an escape, so that the message is one line that moves no
/// cursor, whatever text of the user's it holds (see Shown). Where the memory to compose it
/// is lacking, the message is "tabmix: out of memory" instead.
void diagnose(std::initializer_list<std::string_view> parts);

/// Prints a usage error as diagnose does, followed by the line
/// "Try 'tabmix --help' for more information.", in the same write.
void diagnose_usage(std::initializer_list<std::string_view> parts);

#endif  // TABMIX_OUTPUT_H_
