# Bare-metal RV32IMAC with Debian's riscv64-unknown-elf-gcc and picolibc (packages
# gcc-riscv64-unknown-elf and picolibc-riscv64-unknown-elf), output and exit through
# semihosting.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR riscv32)
set(CMAKE_C_COMPILER riscv64-unknown-elf-gcc)
set(CMAKE_CXX_COMPILER riscv64-unknown-elf-g++)
# picolibc as its package installs it, named outright in place of the compiler's own
# start-up code and libraries: its headers; its start-up code that sets up semihosting,
# crt0-semihost.o, and calls main; its libraries, the C library grouped with the
# semihosting calls it makes; and its linker script.
set(picolibc /usr/lib/picolibc/riscv64-unknown-elf)
set(picolibc_lib ${picolibc}/lib/rv32imac/ilp32)
set(compile "-march=rv32imac -mabi=ilp32 -isystem ${picolibc}/include")
set(CMAKE_C_FLAGS_INIT "${compile}")
set(CMAKE_CXX_FLAGS_INIT "${compile}")
set(CMAKE_ASM_FLAGS_INIT "${compile}")
# picolibc.ld, its code and read-only data (the table among them) in "flash", here the first
# 2 MB of the RAM of qemu's virt board at 0x80000000, which qemu loads the firmware into,
# and its data in the next 2 MB.
string(CONCAT CMAKE_EXE_LINKER_FLAGS_INIT
       "-nostdlib ${picolibc_lib}/crt0-semihost.o -L${picolibc_lib} -L${picolibc}/lib "
       "-Tpicolibc.ld -Wl,--gc-sections "
       "-Wl,--defsym=__flash=0x80000000,--defsym=__flash_size=0x200000,"
       "--defsym=__ram=0x80200000,--defsym=__ram_size=0x200000")
set(CMAKE_C_STANDARD_LIBRARIES_INIT "-Wl,--start-group -lc -lsemihost -lgcc -Wl,--end-group")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "${CMAKE_C_STANDARD_LIBRARIES_INIT}")
# Nothing links without the start-up code and linker script, so CMake's checks build
# libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
