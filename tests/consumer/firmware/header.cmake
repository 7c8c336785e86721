# The firmware of header.c, which has its tables from tabmix.h alone (tabmix::header): no
# table is generated, and so no tabmix is built. Included by CMakeLists.txt when
# FIRMWARE_HEADER names the directory of the test's levels.h.
set(table_type "${TABLE_TYPE}")
if(NOT table_type)
  set(table_type "const uint16_t")
endif()
if(FIRMWARE_OUTPUT STREQUAL "none")
  add_library(firmware STATIC header.c)
else()
  add_executable(firmware header.c output_${FIRMWARE_OUTPUT}.c)
endif()
target_link_libraries(firmware PRIVATE tabmix::header)
target_include_directories(firmware PRIVATE "${FIRMWARE_HEADER}")
target_compile_definitions(firmware PRIVATE "TABLE_TYPE=${table_type}")
if(table_type MATCHES "PROGMEM")
  target_compile_definitions(firmware PRIVATE TABLE_PROGMEM)
endif()
if(FIRMWARE_OUTPUT STREQUAL "semihosting")
  target_link_options(firmware PRIVATE -T "${CMAKE_CURRENT_SOURCE_DIR}/mps2-an385.ld")
endif()
set_target_properties(firmware PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_compile_options(firmware PRIVATE
  $<$<COMPILE_LANG_AND_ID:C,GNU>:-Wall -Wextra -Wpedantic -Werror>
  $<$<COMPILE_LANG_AND_ID:C,Clang>:-Weverything -Werror>)
