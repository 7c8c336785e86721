# Cross-compiling for 64-bit Windows with Debian's mingw-w64 against the UCRT, the C runtime
# of MSVC and of MSYS2's UCRT64, instead of msvcrt. Its win32-thread compiler
# (g++-mingw-w64-x86-64-win32): the posix-thread one links winpthreads, which is built for
# msvcrt. Debian's mingw-w64 links msvcrt by default; the specs file beside this one puts
# the UCRT's import library in its place (libucrt.a, which also has mingw-w64's shims for
# the start-up code), and _UCRT makes the headers declare the UCRT's functions.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32 -D_UCRT)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32 -D_UCRT)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-specs=${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32-ucrt.specs")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-specs=${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32-ucrt.specs")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-specs=${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32-ucrt.specs")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
