# Read by cpack before it makes each package. Every time in the packages is
# SOURCE_DATE_EPOCH: the packager's, when the environment has one, otherwise the date of
# the sources (the newest change-log entry), so that one commit gives the same bytes.
cmake_policy(VERSION 3.20)

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND NOT "${CPACK_TABMIX_SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TABMIX_SOURCE_DATE_EPOCH}")
endif()
