# tabmix_harden(<target>...)
#
# Builds the targets as distributions build their packages: a strong stack protector,
# FORTIFY_SOURCE (level 3 where the compiler and the C library offer it, else 2) in the
# optimized configurations, which it needs, position-independent code, and a read-only
# relocation table bound at start-up (-z relro -z now) for the executables. Each flag is
# used only where the compiler or linker takes it, and not where the packager's own flags
# (CXXFLAGS, LDFLAGS) already decide the matter, so that theirs stay in force.
#
# On Linux the program can also be linked static-pie, with TABMIX_STATIC or the packager's
# -static-pie: no loader and no shared library, and still at a random address. Its code is
# then compiled position-independent, but linked without -pie, which would make gcc link it
# dynamically again. A packager's plain -static, which would give a program at a fixed
# address, is made static-pie where the compiler can, and refused at configure time where it
# cannot; only with -no-pie (or -fno-PIE) as well is a fixed address what was asked for.

option(TABMIX_HARDENING "Harden the program as distributions do (stack protector, FORTIFY_SOURCE, PIE, -z now)"
       ON)
option(TABMIX_STATIC "Link the program static-pie: it then runs on any Linux of its processor" OFF)

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# What the packager asked for, for every configuration and for the one being built.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _tabmix_config)
set(_tabmix_packager_cxx "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_tabmix_config}}")
set(_tabmix_packager_ld "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_tabmix_config}}")
# What reaches the program's link line: CMake links with the compile flags too, so a -static
# in CXXFLAGS links statically as one in LDFLAGS does.
set(_tabmix_packager_link "${_tabmix_packager_cxx} ${_tabmix_packager_ld}")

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

# Sets <static_pie> to whether the program is linked static-pie, and <link> to what links it
# so beyond the packager's flags; stops where a static program would have a fixed address.
function(_tabmix_static_pie static_pie link)
  set(${static_pie} OFF PARENT_SCOPE)
  set(${link} "" PARENT_SCOPE)
  set(packager_static OFF)
  if(_tabmix_packager_link MATCHES "(^| )-static( |$)" AND TABMIX_HARDENING
     AND NOT _tabmix_packager_link MATCHES "(^| )-no-pie( |$)"
     AND NOT _tabmix_packager_cxx MATCHES "(^| )-fno-(pie|PIE|pic|PIC)( |$)"
     AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(packager_static ON)
  endif()
  if(_tabmix_packager_link MATCHES "(^| )-static-pie( |$)" AND NOT packager_static)
    set(${static_pie} ON PARENT_SCOPE)
    return()
  endif()
  if(NOT TABMIX_STATIC AND NOT packager_static)
    return()
  endif()
  if(TABMIX_STATIC)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
      message(FATAL_ERROR "TABMIX_STATIC links a static-pie program, which only Linux has")
    endif()
    if("${_tabmix_packager_cxx} ${_tabmix_packager_ld}" MATCHES
       "(^| )(-no-pie|-fno-pie|-fno-PIE|-fno-pic|-fno-PIC)( |$)")
      message(FATAL_ERROR "TABMIX_STATIC links a static-pie program, which needs the "
        "position-independent code that the flags' ${CMAKE_MATCH_2} refuses")
    endif()
  endif()
  # The check links with the packager's flags, so a -static there takes part.
  set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
  check_linker_flag(CXX -static-pie TABMIX_HAVE_STATIC_PIE)
  if(TABMIX_HAVE_STATIC_PIE)
    set(${static_pie} ON PARENT_SCOPE)
    set(${link} -static-pie PARENT_SCOPE)
  elseif(packager_static AND NOT TABMIX_STATIC)
    message(FATAL_ERROR "The flags' -static would give tabmix a fixed address, without "
      "address randomisation for its own code, and ${CMAKE_CXX_COMPILER} cannot link "
      "-static-pie beside it. Link with -static-pie instead of -static, or configure with "
      "-DTABMIX_STATIC=ON, for a static program at a random address; or add -no-pie to the "
      "flags if a fixed address is what you want.")
  else()
    message(FATAL_ERROR "TABMIX_STATIC: ${CMAKE_CXX_COMPILER} cannot link -static-pie, which "
      "needs the C library's static archive with its rcrt1.o, and no -static in the flags")
  endif()
endfunction()

function(tabmix_harden)
  _tabmix_static_pie(static_pie static_link)
  set(compile "")
  set(link "")
  # Link options for every program that links the targets' code.
  set(link_users "")
  set(pie OFF)

  if(TABMIX_HARDENING AND NOT _tabmix_packager_cxx MATCHES "-f(no-)?stack-protector")
    check_cxx_compiler_flag(-fstack-protector-strong TABMIX_HAVE_STACK_PROTECTOR_STRONG)
    if(TABMIX_HAVE_STACK_PROTECTOR_STRONG)
      list(APPEND compile -fstack-protector-strong)
      # Where the protector's support is a library of its own (libssp with mingw-w64), the
      # compiler driver links it only when told at link time too.
      list(APPEND link_users -fstack-protector-strong)
    endif()
  endif()

  if(TABMIX_HARDENING AND NOT _tabmix_packager_cxx MATCHES "_FORTIFY_SOURCE")
    _tabmix_fortify_level(level)
    if(level)
      # -U first: some compilers define it already, and redefining it is a warning.
      list(APPEND compile
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${level}>")
    endif()
  endif()

  # -static-pie is no -pie of the packager's: it asks for position-independent code as well.
  if(TABMIX_HARDENING AND NOT static_pie AND NOT "${_tabmix_packager_cxx} ${_tabmix_packager_ld}"
     MATCHES "-f(no-)?(pie|PIE|pic|PIC)|(^| )-(no-)?pie( |$)")
    check_pie_supported(LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
      set(pie ON)
    endif()
  endif()

  if(TABMIX_HARDENING AND NOT _tabmix_packager_ld MATCHES "-z[ ,]*(no)?relro")
    check_linker_flag(CXX LINKER:-z,relro TABMIX_HAVE_Z_RELRO)
    if(TABMIX_HAVE_Z_RELRO)
      list(APPEND link LINKER:-z,relro)
    endif()
  endif()
  if(TABMIX_HARDENING AND NOT _tabmix_packager_ld MATCHES "-z[ ,]*(now|lazy)")
    check_linker_flag(CXX LINKER:-z,now TABMIX_HAVE_Z_NOW)
    if(TABMIX_HAVE_Z_NOW)
      list(APPEND link LINKER:-z,now)
    endif()
  endif()

  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${compile})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      # Whether the program links no shared library, for the tests that preload one into it.
      if(static_pie OR _tabmix_packager_link MATCHES "(^| )-static( |$)")
        set_property(TARGET ${target} PROPERTY TABMIX_STATIC_LINK ON)
      endif()
      if(static_pie)
        # Position-independent code without the property, which would add -pie to the link.
        target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
      elseif(pie)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      target_link_options(${target} PRIVATE ${static_link} ${link} ${link_users})
    else()
      if(pie OR static_pie)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      target_link_options(${target} INTERFACE ${link_users})
    endif()
  endforeach()
endfunction()
