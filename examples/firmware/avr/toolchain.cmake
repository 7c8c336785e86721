# Bare-metal ATmega328P, the Arduino Uno's, with Debian's avr-gcc and avr-libc (packages
# gcc-avr and avr-libc), whose start-up code and linker scripts serve as they are.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR avr)
set(CMAKE_C_COMPILER avr-gcc)
set(CMAKE_CXX_COMPILER avr-g++)
set(CMAKE_C_FLAGS_INIT "-mmcu=atmega328p -Os")
set(CMAKE_CXX_FLAGS_INIT "-mmcu=atmega328p -Os")
set(CMAKE_ASM_FLAGS_INIT "-mmcu=atmega328p")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
