# Included by a toolchain file for a target whose programs this machine may or may not run
# itself: an x86_64 kernel runs 32-bit x86 programs only when it was built and booted with
# its 32-bit emulation, which many are not (containers and micro-VMs often lack it).
#
# tabmix_emulator_unless_native(<C compiler> <force variable> <emulator>...)
# Tries once per build directory whether a static program that <C compiler> builds runs
# here; where it does not, sets CMAKE_CROSSCOMPILING_EMULATOR to <emulator>..., through
# which CMake and ctest then run the target's programs (the tests, try_run). The answer is
# kept in the cache as TABMIX_RUNS_NATIVELY_<compiler>, the emulator found as
# TABMIX_EMULATOR_<compiler> (<compiler> as a C identifier). An emulator given on the command
# line, empty included, is taken as it is, and nothing is tried. With the environment
# variable <force variable> set and not empty, the program is built but taken as one that
# does not run, as on a kernel that cannot run it: how the emulator's path is shown on a
# machine that runs the programs itself.
function(tabmix_emulator_unless_native compiler force)
  # The projects of try_compile only compile; the toolchain file is read for each of them.
  get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
  if(in_try_compile OR DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${compiler}" id)
  set(answer TABMIX_RUNS_NATIVELY_${id})
  if(NOT DEFINED CACHE{${answer}})
    set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/tabmix-runs-natively")
    file(WRITE "${probe}/probe.c" "int main(void) { return 0; }\n")
    execute_process(COMMAND "${compiler}" -static -o "${probe}/probe" "${probe}/probe.c"
                    RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
    if(NOT built EQUAL 0)
      # No answer without a program: CMake's own check of the compiler says what is wrong.
      return()
    endif()
    if("$ENV{${force}}" STREQUAL "")
      execute_process(COMMAND "${probe}/probe" RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
    else()
      set(ran "taken as failed, ${force} being set")
    endif()
    if(ran EQUAL 0)
      set(native ON)
      message(STATUS "Programs of ${compiler} run on this machine itself")
    else()
      set(native OFF)
      list(JOIN ARGN " " command)
      message(STATUS "Programs of ${compiler} do not run on this machine (${ran}): they run "
                     "through ${command}")
    endif()
    set(${answer} ${native} CACHE INTERNAL "Whether programs of ${compiler} run here natively")
  endif()
  if(NOT ${answer})
    list(POP_FRONT ARGN emulator)
    find_program(TABMIX_EMULATOR_${id} "${emulator}")
    if(NOT TABMIX_EMULATOR_${id})
      message(WARNING "${emulator} is not installed; the target's programs, the tests among "
                      "them, need it here (Debian package qemu-user)")
      set(TABMIX_EMULATOR_${id} "${emulator}")
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${TABMIX_EMULATOR_${id}}" ${ARGN} PARENT_SCOPE)
  endif()
endfunction()
