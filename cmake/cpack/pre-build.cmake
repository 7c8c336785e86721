# Run by cpack once the files to package are staged. Directories are made under the
# builder's umask, even with default directory permissions; the packages get 0755 for
# every directory, whatever it was. Files already have modes of their own (0644, 0755 for
# the program) from install().
cmake_policy(VERSION 3.20)

file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
