# The RV32IMAC toolchain of examples/firmware/riscv32 (picolibc, output and exit through
# semihosting); the tests' programs run on qemu's virt board, whose RAM at 0x80000000 holds
# them whole.
include(${CMAKE_CURRENT_LIST_DIR}/../../../examples/firmware/riscv32/toolchain.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/qemu-riscv32-virt")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
