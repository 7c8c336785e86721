# Installing tabmix and making its packages: the program, its manual page, the header
# tabmix.h, a CMake package for find_package(tabmix) and a pkg-config file; and the Debian
# package and tarball of the package target, which also hold a copyright file and a change
# log in Debian's formats.

# Whoever makes the packages signs them: this setting, or else DEBFULLNAME and DEBEMAIL in
# the environment of the package target, as Debian's own tools take them. There is no
# default: a package must not name an address that nobody reads.
set(TABMIX_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, who also signs its change log (\"Name <address>\")")

# The program, its manual page, the header and a CMake package for find_package(tabmix),
# whose tabmix::header names the header's directory.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(TABMIX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tabmix)
install(TARGETS tabmix EXPORT tabmixTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tabmix_header EXPORT tabmixTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/tabmix.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# pkg-config's file, for Make and Meson: the header alone, so it goes with the other
# architecture-independent files. It finds the header relative to its own directory, so
# that it holds wherever the files are installed or unpacked (a staged install, the
# relocatable tarball); an absolute directory is named as it is.
set(pc_dir ${CMAKE_INSTALL_DATADIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  cmake_path(ABSOLUTE_PATH pc_dir BASE_DIRECTORY /prefix OUTPUT_VARIABLE pc_from)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_INCLUDEDIR BASE_DIRECTORY /prefix OUTPUT_VARIABLE pc_to)
  file(RELATIVE_PATH pc_includedir "${pc_from}" "${pc_to}")
  set(pc_includedir "\${pcfiledir}/${pc_includedir}")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tabmix.pc @ONLY CONTENT [[
includedir=@pc_includedir@

Name: tabmix
Description: tabmix.h, which derives the tables of tabmix in C and C++ with no generator step
Version: @PROJECT_VERSION@
Cflags: -I${includedir}
]])
install(FILES ${PROJECT_BINARY_DIR}/tabmix.pc DESTINATION ${pc_dir})

# The manual page is installed compressed, as distributions ship it; -n leaves the name
# and time out, so the same sources give the same bytes.
find_program(TABMIX_GZIP gzip REQUIRED)
set(man_gz ${PROJECT_BINARY_DIR}/tabmix.1.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND ${TABMIX_GZIP} -9n -c ${PROJECT_BINARY_DIR}/tabmix.1 > ${man_gz}
  DEPENDS ${PROJECT_BINARY_DIR}/tabmix.1 VERBATIM)
add_custom_target(tabmix_docs ALL DEPENDS ${man_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The date of the sources, the newest change-log entry's; the change log itself is made
# when packaging, signed by whoever packages (cmake/cpack/pre-build.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake)
tabmix_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md "" tabmix "" sources_epoch)

# The licence, as a copyright file in Debian's machine-readable format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tabmix

Files: *
Copyright: 2026 The tabmix authors
License: Expat
 ${license}
")
# The copyright file and the change log are the packages' alone: a distribution that builds
# tabmix writes its own.
install(EXPORT tabmixTargets NAMESPACE tabmix:: DESTINATION ${TABMIX_CMAKE_DIR})
configure_package_config_file(cmake/tabmixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tabmixConfig.cmake INSTALL_DESTINATION ${TABMIX_CMAKE_DIR})
# The package provides a program, not a library: consumers of any architecture may use it.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tabmixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/tabmixConfig.cmake
  ${PROJECT_BINARY_DIR}/tabmixConfigVersion.cmake
  cmake/TabmixAddTable.cmake
  DESTINATION ${TABMIX_CMAKE_DIR})

# Packages, made by the package target: a Debian package and a tarball.
set(CPACK_PACKAGE_NAME tabmix)
set(CPACK_PACKAGE_VENDOR tabmix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of C lookup tables between two presets")
# One paragraph; cpack indents each line under the summary.
set(CPACK_PACKAGE_DESCRIPTION "tabmix derives a table of 42 value/reciprocal pairs for a level,
moving each value between two built-in presets, prints how each pair was
derived and writes the table as a C array definition, ready to be compiled
into another program. A CMake package with tabmix_add_table() is included.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TABMIX_MAINTAINER}")
# No home page is named (CMake's HOMEPAGE_URL, the package's Homepage) until there is one.
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB TGZ)
# The static program goes into a release tarball only, for any Linux of its processor: its
# name says which, and it unpacks to one directory holding bin/, lib/ and share/, the licence
# as LICENSE where CMAKE_INSTALL_DOCDIR says (share/doc/tabmix). The tarball has no prefix of
# its own: an absolute CMAKE_INSTALL_DOCDIR is taken relative to CMAKE_INSTALL_PREFIX, as
# installing it there would place it, and one outside that prefix is refused. Installed as
# absolute, the licence would be copied onto the packaging machine's own file system and
# left out of the tarball.
if(TABMIX_STATIC)
  set(static_docdir "${CMAKE_INSTALL_DOCDIR}")
  if(IS_ABSOLUTE "${static_docdir}")
    file(RELATIVE_PATH static_docdir "${CMAKE_INSTALL_PREFIX}" "${static_docdir}")
    if(static_docdir MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${static_docdir}")
      message(FATAL_ERROR "CMAKE_INSTALL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\" lies outside "
        "CMAKE_INSTALL_PREFIX \"${CMAKE_INSTALL_PREFIX}\": the static program's tarball holds "
        "the licence under its own directory, in the prefix's place")
    endif()
  endif()
  install(FILES LICENSE DESTINATION "${static_docdir}")
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_PACKAGE_FILE_NAME
      tabmix-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# The same sources give the same packages, whenever, wherever and under whatever umask they
# are built: see the scripts in cmake/cpack/.
set(CPACK_TABMIX_SOURCE_DATE_EPOCH ${sources_epoch})
# What cmake/cpack/pre-build.cmake adds to the staged files: the Debian package's documents,
# which it and the tarball beside it hold (the static program's tarball holds the licence).
if(TABMIX_STATIC)
  set(CPACK_TABMIX_DEBIAN_DOCS OFF)
else()
  set(CPACK_TABMIX_DEBIAN_DOCS ON)
endif()
set(CPACK_TABMIX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TABMIX_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
set(CPACK_TABMIX_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TABMIX_GZIP ${TABMIX_GZIP})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack/options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack/post-build.cmake)
include(CPack)

# The Arduino library, for the IDE's "Add .ZIP Library" and arduino-builder's -libraries:
# tabmix-arduino-<version>.zip in the build directory, made by the arduino-library target.
# It holds the folder tabmix: library.properties, src/tabmix.h and an example sketch, dated
# as the packages are (cmake/arduino-library.cmake).
configure_file(arduino/library.properties.in ${PROJECT_BINARY_DIR}/arduino/library.properties
               @ONLY)
set(arduino_zip ${PROJECT_BINARY_DIR}/tabmix-arduino-${PROJECT_VERSION}.zip)
set(arduino_files
  library.properties=${PROJECT_BINARY_DIR}/arduino/library.properties
  src/tabmix.h=${PROJECT_SOURCE_DIR}/include/tabmix.h
  examples/Tables/Tables.ino=${PROJECT_SOURCE_DIR}/arduino/examples/Tables/Tables.ino)
set(arduino_sources ${arduino_files})
list(TRANSFORM arduino_sources REPLACE "^[^=]*=" "")
add_custom_command(OUTPUT ${arduino_zip}
  COMMAND ${CMAKE_COMMAND} -DZIP=${arduino_zip} -DSTAGE=${PROJECT_BINARY_DIR}/arduino/stage
          -DEPOCH=${sources_epoch} "-DFILES=${arduino_files}"
          -P ${PROJECT_SOURCE_DIR}/cmake/arduino-library.cmake
  DEPENDS ${arduino_sources} ${PROJECT_SOURCE_DIR}/cmake/arduino-library.cmake
  COMMENT "Making the Arduino library tabmix-arduino-${PROJECT_VERSION}.zip" VERBATIM)
add_custom_target(arduino-library DEPENDS ${arduino_zip})
