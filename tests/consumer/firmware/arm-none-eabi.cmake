# The Cortex-M3 toolchain of examples/firmware/cortex-m3 (newlib, the program's own start-up
# code and linker script); the tests' programs run on qemu's mps2-an385 board.
include(${CMAKE_CURRENT_LIST_DIR}/../../../examples/firmware/cortex-m3/toolchain.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/qemu-mps2")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
