# Building for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. Its programs run with the
# build machine's 32-bit libraries (libc6-i386, lib32stdc++6): natively on an x86_64 machine
# whose kernel runs 32-bit programs, and under qemu-i386 (qemu-user) where it does not (no
# IA32 emulation: "Exec format error"). The first configuring tries a static program, and
# sets CMAKE_CROSSCOMPILING_EMULATOR to qemu-i386 where it does not run; giving
# CMAKE_CROSSCOMPILING_EMULATOR, empty or not, decides instead, and
# TABMIX_FORCE_NO_NATIVE_I686 set in the environment takes the program as one that does not
# run. qemu-i386 is given no -L /usr/i686-linux-gnu: the loader there would take the C
# library that the build machine's loader cache names, /lib32's, which is not its own
# build, and a program that forks hangs in its child.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
include("${CMAKE_CURRENT_LIST_DIR}/emulator-unless-native.cmake")
tabmix_emulator_unless_native(i686-linux-gnu-gcc TABMIX_FORCE_NO_NATIVE_I686 qemu-i386)
