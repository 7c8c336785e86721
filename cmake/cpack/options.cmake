# Read by cpack before it makes each package. Every time in the packages is
# SOURCE_DATE_EPOCH: the packager's, when the environment has one, otherwise the date of
# the sources (the newest change-log entry), so that one commit gives the same bytes.
cmake_policy(VERSION 3.20)

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND NOT "${CPACK_TABMIX_SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TABMIX_SOURCE_DATE_EPOCH}")
endif()

# Whoever makes the Debian package signs it: TABMIX_MAINTAINER, or else DEBFULLNAME and
# DEBEMAIL from the environment, as Debian's own tools take them.
if(NOT CPACK_TABMIX_DEBIAN_DOCS)
  return()
endif()
if("${CPACK_DEBIAN_PACKAGE_MAINTAINER}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  string(STRIP "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>" CPACK_DEBIAN_PACKAGE_MAINTAINER)
endif()
if(NOT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "the packages need a maintainer, who signs them and their change log, "
    "not '${CPACK_DEBIAN_PACKAGE_MAINTAINER}': configure with "
    "-DTABMIX_MAINTAINER=\"Name <address>\", or set DEBFULLNAME and DEBEMAIL")
endif()
