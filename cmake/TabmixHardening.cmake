# tabmix_harden(<target>...)
#
# Builds the targets as distributions build their packages: a strong stack protector,
# FORTIFY_SOURCE (level 3 where the compiler and the C library offer it, else 2) in the
# optimized configurations, which it needs, position-independent code, and a read-only
# relocation table bound at start-up (-z relro -z now) for the executables. Each flag is
# used only where the compiler or linker takes it, and not where the packager's own flags
# (CXXFLAGS, LDFLAGS) already decide the matter, so that theirs stay in force.

option(TABMIX_HARDENING "Harden the program as distributions do (stack protector, FORTIFY_SOURCE, PIE, -z now)"
       ON)

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# What the packager asked for, for every configuration and for the one being built.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _tabmix_config)
set(_tabmix_packager_cxx "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_tabmix_config}}")
set(_tabmix_packager_ld "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_tabmix_config}}")

# Sets <out> to the highest FORTIFY_SOURCE level that the C library applies, or to "".
function(_tabmix_fortify_level out)
  foreach(level 3 2)
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}")
    set(CMAKE_REQUIRED_QUIET ON)
    # glibc lowers the level it applies to what the compiler supports; others apply none.
    check_cxx_source_compiles("
      #include <cstring>
      #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < ${level}
      #error no FORTIFY_SOURCE=${level}
      #endif
      int main() { return 0; }" TABMIX_HAVE_FORTIFY_SOURCE_${level})
    if(TABMIX_HAVE_FORTIFY_SOURCE_${level})
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(tabmix_harden)
  if(NOT TABMIX_HARDENING)
    return()
  endif()
  set(compile "")
  set(link "")
  # Link options for every program that links the targets' code.
  set(link_users "")
  set(pie OFF)

  if(NOT _tabmix_packager_cxx MATCHES "-f(no-)?stack-protector")
    check_cxx_compiler_flag(-fstack-protector-strong TABMIX_HAVE_STACK_PROTECTOR_STRONG)
    if(TABMIX_HAVE_STACK_PROTECTOR_STRONG)
      list(APPEND compile -fstack-protector-strong)
      # Where the protector's support is a library of its own (libssp with mingw-w64), the
      # compiler driver links it only when told at link time too.
      list(APPEND link_users -fstack-protector-strong)
    endif()
  endif()

  if(NOT _tabmix_packager_cxx MATCHES "_FORTIFY_SOURCE")
    _tabmix_fortify_level(level)
    if(level)
      # -U first: some compilers define it already, and redefining it is a warning.
      list(APPEND compile
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${level}>")
    endif()
  endif()

  if(NOT "${_tabmix_packager_cxx} ${_tabmix_packager_ld}" MATCHES "-f(no-)?(pie|PIE|pic|PIC)|-(no-)?pie")
    check_pie_supported(LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
      set(pie ON)
    endif()
  endif()

  if(NOT _tabmix_packager_ld MATCHES "-z[ ,]*(no)?relro")
    check_linker_flag(CXX LINKER:-z,relro TABMIX_HAVE_Z_RELRO)
    if(TABMIX_HAVE_Z_RELRO)
      list(APPEND link LINKER:-z,relro)
    endif()
  endif()
  if(NOT _tabmix_packager_ld MATCHES "-z[ ,]*(now|lazy)")
    check_linker_flag(CXX LINKER:-z,now TABMIX_HAVE_Z_NOW)
    if(TABMIX_HAVE_Z_NOW)
      list(APPEND link LINKER:-z,now)
    endif()
  endif()

  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${compile})
    if(pie)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE ${link} ${link_users})
    else()
      target_link_options(${target} INTERFACE ${link_users})
    endif()
  endforeach()
endfunction()
