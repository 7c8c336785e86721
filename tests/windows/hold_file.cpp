// Holds a file open as another program would while tabmix replaces it (a compiler reading the
// old table, an editor, a virus scanner): opened for reading, shared for reading only, so
// that Windows refuses to delete or replace it meanwhile.
//
//   tabmix_hold_file <file> <milliseconds> <ready file>
//
// Creates the ready file once the file is open, holds it for the given time, then closes it.
// Exits 0, or 1 when the file cannot be opened.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: tabmix_hold_file file milliseconds ready-file\n", stderr);
    return 2;
  }
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tabmix_hold_file: cannot open %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  const HANDLE ready =
      CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tabmix_hold_file: cannot create %s: error %lu\n", argv[3],
                 GetLastError());
    return 1;
  }
  CloseHandle(ready);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  return 0;
}
