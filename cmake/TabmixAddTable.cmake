# tabmix_add_table(<target> LEVEL <level> NAME <name> [OUTPUT_DIRECTORY <dir>])
#
# Generates the table bw_<name> for <level> in <dir> (default: the current binary directory)
# with tabmix::tabmix, builds <target> after it, and adds <dir> to <target>'s include
# directories, so that its sources define u16 and #include "bw_<name>". Changing the level
# regenerates the table, and the sources that include it are compiled again.

set_property(GLOBAL PROPERTY TABMIX_RUN_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TabmixRun.cmake")

function(tabmix_add_table target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LEVEL;NAME;OUTPUT_DIRECTORY" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tabmix_add_table: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "tabmix_add_table: ${target} is not a target")
  endif()
  if(NOT DEFINED arg_LEVEL OR "${arg_LEVEL}" STREQUAL "")
    message(FATAL_ERROR "tabmix_add_table: LEVEL is required")
  endif()
  if(NOT DEFINED arg_NAME)
    message(FATAL_ERROR "tabmix_add_table: NAME is required")
  endif()
  if(NOT TARGET tabmix::tabmix)
    message(FATAL_ERROR "tabmix_add_table: the target tabmix::tabmix is not defined")
  endif()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  if(DEFINED arg_OUTPUT_DIRECTORY)
    get_filename_component(dir "${arg_OUTPUT_DIRECTORY}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(output "${dir}/bw_${arg_NAME}")
  get_filename_component(output_parent "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${output_parent}")

  # The level is kept in a file of its own, rewritten only when it changes, so that every
  # generator reruns the command when the level changes, and only then.
  string(MD5 key "${output}")
  set(level_file "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/tabmix/${key}.level")
  file(CONFIGURE OUTPUT "${level_file}" CONTENT "${arg_LEVEL}\n")

  # In tabmix's own build tree the program is built first; an installed one is a file.
  get_target_property(program tabmix::tabmix ALIASED_TARGET)
  if(NOT program)
    set(program "$<TARGET_FILE:tabmix::tabmix>")
  endif()
  get_property(run_script GLOBAL PROPERTY TABMIX_RUN_SCRIPT)

  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DTABMIX=$<TARGET_FILE:tabmix::tabmix>" "-DLEVEL=${arg_LEVEL}"
            "-DNAME=${arg_NAME}" "-DDIR=${dir}" -P "${run_script}"
    DEPENDS "${program}" "${level_file}" "${run_script}"
    COMMENT "Generating table bw_${arg_NAME} for level ${arg_LEVEL}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${target}_bw_${arg_NAME}_${key}" table_target)
  add_custom_target("${table_target}" DEPENDS "${output}")
  add_dependencies("${target}" "${table_target}")
  target_include_directories("${target}" PRIVATE "${dir}")
endfunction()
