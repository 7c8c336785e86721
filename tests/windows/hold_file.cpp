// Holds a file open as another program would while tabmix replaces or reads it (a compiler
// reading the old table, an editor, a virus scanner): opened for reading, shared for reading
// only, so that Windows refuses to delete or replace it meanwhile; or, with --write, opened
// for reading and writing and shared for both, as a program that writes the file while
// others read it.
//
//   tabmix_hold_file [--write] <file> <ready file> [<release file>]
//
// Creates the ready file once the file is open, and holds it until the release file exists
// (looked for every few milliseconds), then closes it and exits 0; without a release file,
// until it is ended. Exits 1 when the file cannot be opened.

#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
  DWORD access = GENERIC_READ, share = FILE_SHARE_READ;
  if (argc > 1 && std::strcmp(argv[1], "--write") == 0) {
    access |= GENERIC_WRITE;
    share |= FILE_SHARE_WRITE;
    --argc;
    ++argv;
  }
  if (argc != 3 && argc != 4) {
    std::fputs("usage: tabmix_hold_file [--write] file ready-file [release-file]\n", stderr);
    return 2;
  }
  const HANDLE file =
      CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tabmix_hold_file: cannot open %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  const HANDLE ready =
      CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tabmix_hold_file: cannot create %s: error %lu\n", argv[2],
                 GetLastError());
    return 1;
  }
  CloseHandle(ready);
  if (argc == 3) Sleep(INFINITE);
  while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(2);
  CloseHandle(file);
  return 0;
}
