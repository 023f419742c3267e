# Runs a command and compares its standard output, byte for byte, with a
# file. Run with
#   cmake "-DCOMMAND=<program;arg;...>" -DWORKING_DIRECTORY=<dir> -DEXPECTED=<file> -DACTUAL=<file>
#         -P run_and_compare.cmake
# The command must exit 0.
execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_FILE ${ACTUAL} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit status ${rc}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differs)
if(differs)
  file(READ ${ACTUAL} actual)
  message(FATAL_ERROR "the output differs from ${EXPECTED}:\n${actual}")
endif()
