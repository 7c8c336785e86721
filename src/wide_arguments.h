// The program's arguments in UTF-16, as the C runtime splits the command line. Each Windows
// C runtime hands them out in its own way; one unit per runtime, chosen by the build.

#ifndef TABMIX_WIDE_ARGUMENTS_H_
#define TABMIX_WIDE_ARGUMENTS_H_

/// Sets *argc and *argv to the arguments as the command line spells them, split and unquoted
/// by the C runtime's rules, with no wildcard (* or ?) expanded into the names it matches.
/// Returns false when the runtime lacks the memory for them.
bool read_wide_arguments(int* argc, wchar_t*** argv);

#endif  // TABMIX_WIDE_ARGUMENTS_H_
