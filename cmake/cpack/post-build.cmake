# Run by cpack on the packages it made, before it copies them out. The members of a
# Debian package's ar archive (debian-binary, control.tar.gz, data.tar.gz) carry the
# modes that the builder's umask gave the files cpack wrote; each is set to 0644 here, as
# dpkg-deb writes them. An ar member header is 60 bytes of text: name (16), time (12),
# owner (6), group (6), mode (8, octal), size (10), "`\n".
cmake_policy(VERSION 3.20)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
  file(WRITE "${mode_file}" "100644  ")
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    if(NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} count=8 conv=notrunc
                            status=none
      INPUT_FILE "${mode_file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: cannot set the mode of the ar member at byte ${offset}")
    endif()
    # Members start on even offsets.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()

# The tarball's members belong to the builder; they are made root's, as in the Debian
# package, so that any builder, root or not, gives the same bytes: the tarball is unpacked
# and packed again with GNU tar, in name order. Without GNU tar it stays as cpack made it.
execute_process(COMMAND tar --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$" OR NOT tar_version MATCHES "GNU tar")
    continue()
  endif()
  set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/root-owned")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}"
    WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package}: cannot unpack it")
  endif()
  file(GLOB members RELATIVE "${unpacked}" "${unpacked}/*/*")
  execute_process(
    COMMAND tar -C "${unpacked}" --sort=name --owner=root:0 --group=root:0
                --mode=u+rw,go+rX,go-w --mtime=@$ENV{SOURCE_DATE_EPOCH} --format=gnu
                -cf - ${members}
    COMMAND gzip -9n
    OUTPUT_FILE "${package}.new" RESULTS_VARIABLE status)
  if(NOT status STREQUAL "0;0")
    message(FATAL_ERROR "${package}: cannot pack it again with root as owner")
  endif()
  file(RENAME "${package}.new" "${package}")
endforeach()
