# Runs tabmix for one table at build time: TABMIX LEVEL NAME in DIR. The trace is kept out of
# the build's output; tabmix's own messages pass through, and a failure fails the build.
execute_process(
  COMMAND "${TABMIX}" "${LEVEL}" "${NAME}"
  WORKING_DIRECTORY "${DIR}"
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${messages}tabmix ${LEVEL} ${NAME} failed (${status})")
elseif(messages)
  message(WARNING "${messages}")
endif()
