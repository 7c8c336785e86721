// Replacing one file: its steps, which each system takes in its own way, in one window of
// held signals.

#include "replace_file.h"

int replace_file(char* path, const char* data, std::size_t size) {
  int error = begin_replacements();
  if (error != 0) return error;
  Replacement* file = nullptr;
  error = prepare_replacement(path, data, size, &file);
  if (error == 0) error = commit_replacement(file, false);
  end_replacement(file);
  end_replacements();
  return error;
}
