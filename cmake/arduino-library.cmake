# Makes the Arduino library's zip; the arduino-library target runs it:
#
#   cmake -DZIP=<zip> -DSTAGE=<directory> -DEPOCH=<seconds> -DFILES=<name>=<file>;...
#         -P arduino-library.cmake
#
# Each <file> becomes tabmix/<name> in the zip, in the order given, with the mode 0644, dated
# SOURCE_DATE_EPOCH (the packager's, or else <seconds>, the date of the sources) in UTC,
# staged in <directory>. libarchive also records each file's access and change times and
# its owner and group (the extra fields "UT" and "ux"): those are then set to that date and
# to 0, so that the same sources give the same bytes, whoever makes the zip and whenever.
cmake_policy(VERSION 3.20)

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)

file(REMOVE_RECURSE "${STAGE}")
set(members "")
foreach(entry IN LISTS FILES)
  string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
  set(member "tabmix/${CMAKE_MATCH_1}")
  get_filename_component(name "${member}" NAME)
  get_filename_component(file_name "${CMAKE_MATCH_2}" NAME)
  if(NOT name STREQUAL file_name)
    message(FATAL_ERROR "${entry}: the file must have the member's name")
  endif()
  get_filename_component(directory "${STAGE}/${member}" DIRECTORY)
  file(COPY "${CMAKE_MATCH_2}" DESTINATION "${directory}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND members "${member}")
endforeach()

file(REMOVE "${ZIP}")
# The zip's own dates are local times: UTC makes them the same everywhere.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
                        "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--mtime=${date}"
                        -- ${members}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make ${ZIP}")
endif()

# patch <offset> <bytes> <from>: writes <bytes> bytes at <offset> of the zip, read from the
# zip itself at the offset <from>, or from /dev/zero when <from> is "zero".
function(patch offset bytes from)
  if(from STREQUAL "zero")
    set(input if=/dev/zero)
  else()
    set(input "if=${ZIP}" skip=${from})
  endif()
  execute_process(COMMAND dd ${input} "of=${ZIP}" bs=1 seek=${offset} count=${bytes}
                             conv=notrunc status=none RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the bytes at ${offset} of ${ZIP}")
  endif()
endfunction()

# Every "UT" field of three times (the bytes 55 54 0d 00 07, then the modification, access
# and change times, 4 bytes each) and every "ux" field (75 78 0b 00 01, then 04 and the
# owner, 04 and the group), in the local headers and in the central directory. The files' data is
# compressed, where five bytes like these are as good as never found by chance; a match
# counts only at a whole byte.
file(READ "${ZIP}" hex HEX)
foreach(field IN ITEMS 55540d0007 75780b000104)
  set(rest "${hex}")
  set(base 0)
  while(TRUE)
    string(FIND "${rest}" "${field}" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR position "${base} + ${at}")
    math(EXPR next "${at} + 1")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR base "${base} + ${next}")
    math(EXPR odd "${position} % 2")
    if(odd)
      continue()
    endif()
    math(EXPR offset "${position} / 2")
    if(field STREQUAL "55540d0007")
      math(EXPR mtime "${offset} + 5")
      math(EXPR atime "${offset} + 9")
      math(EXPR ctime "${offset} + 13")
      patch(${atime} 4 ${mtime})
      patch(${ctime} 4 ${mtime})
    else()
      math(EXPR owner "${offset} + 6")
      math(EXPR group "${offset} + 11")
      patch(${owner} 4 zero)
      patch(${group} 4 zero)
    endif()
  endwhile()
endforeach()
