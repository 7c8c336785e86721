# Cross-compiling for 64-bit Windows with Debian's mingw-w64 against the UCRT, the C runtime
# of MSVC and of MSYS2's UCRT64, instead of msvcrt. Its win32-thread compiler
# (g++-mingw-w64-x86-64-win32): the posix-thread one links winpthreads, which is built for
# msvcrt. Debian's mingw-w64 links msvcrt by default, among the libraries its driver adds to
# every link: here the driver adds none (-nodefaultlibs), and the same list is given with the
# UCRT's import library in msvcrt's place (libucrt.a, which also has mingw-w64's shims for
# the start-up code); _UCRT makes the headers declare the UCRT's functions.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32 -D_UCRT)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32 -D_UCRT)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The driver's own list, in its order: the GCC and MinGW run-time libraries, the Windows
# libraries, the run-time libraries again for what the Windows ones need.
set(_tabmix_runtime -lmingw32 -lgcc -lgcc_eh -lmoldname -lmingwex -lucrt -lkernel32)
list(JOIN _tabmix_runtime " " _tabmix_runtime)
set(_tabmix_libraries "${_tabmix_runtime} -ladvapi32 -lshell32 -luser32 -lkernel32 ${_tabmix_runtime}")
# As cache entries: CMake's Windows platform files set the _INIT values to their own list.
set(CMAKE_C_STANDARD_LIBRARIES "${_tabmix_libraries}" CACHE STRING
    "Libraries linked into every C program, in the UCRT's place of msvcrt")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lstdc++ ${_tabmix_libraries}" CACHE STRING
    "Libraries linked into every C++ program, in the UCRT's place of msvcrt")
foreach(kind IN ITEMS EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -nodefaultlibs)
endforeach()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
