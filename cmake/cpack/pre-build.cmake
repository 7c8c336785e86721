# Run by cpack once the files to package are staged. It adds the copyright file and the
# change log. Directories are made under the builder's umask, even with default directory
# permissions; the packages get 0755 for every directory, whatever it was. Files already
# have modes of their own (0644, 0755 for the program) from install().
cmake_policy(VERSION 3.20)

# The copyright file and the change log, in Debian's formats, the change log signed by the
# maintainer (cmake/cpack/options.cmake).
if(CPACK_TABMIX_DEBIAN_DOCS)
  include("${CPACK_TABMIX_SOURCE_DIR}/cmake/DebianChangelog.cmake")
  # Where CMAKE_INSTALL_DOCDIR says, under the packages' prefix unless it is absolute.
  if(IS_ABSOLUTE "${CPACK_TABMIX_DOCDIR}")
    set(docs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_TABMIX_DOCDIR}")
  else()
    set(docs
        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TABMIX_DOCDIR}")
  endif()
  tabmix_debian_changelog("${CPACK_TABMIX_SOURCE_DIR}/CHANGELOG.md"
    "${CPACK_TOPLEVEL_DIRECTORY}/changelog" tabmix "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  execute_process(COMMAND "${CPACK_TABMIX_GZIP}" -9n -c "${CPACK_TOPLEVEL_DIRECTORY}/changelog"
    OUTPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/changelog.gz" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress the change log: ${status}")
  endif()
  file(COPY "${CPACK_TABMIX_COPYRIGHT}" "${CPACK_TOPLEVEL_DIRECTORY}/changelog.gz"
    DESTINATION "${docs}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# Last, once every directory is made.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
