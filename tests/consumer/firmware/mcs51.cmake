# Bare-metal 8051 (small memory model) with sdcc, which has no C++ compiler: tabmix comes
# from the build machine.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mcs51)
set(CMAKE_C_COMPILER sdcc)
set(CMAKE_C_FLAGS_INIT "-mmcs51")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
