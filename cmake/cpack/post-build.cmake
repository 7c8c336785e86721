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
