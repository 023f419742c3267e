# Runs a command and checks its exit status and output. Run with
#   cmake "-DCOMMAND=<program;arg;...>" -DEXPECT_EXIT=<n>
#         ["-DEXPECT=<regex;...>"] ["-DREJECT=<regex;...>"] -P run_and_expect.cmake
# Every EXPECT regex must match the output (stdout and stderr together),
# no REJECT regex may.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(all "${out}${err}")
# Wine's client may report a broken link to its server as it exits, on a
# line of its own: that is the test machine's noise, not the program's
# output, and it would break an expectation anchored at the end.
string(REGEX REPLACE "\n?wine client error:[^\n]*" "" all "${all}")
set(problems "")
if(NOT rc STREQUAL "${EXPECT_EXIT}")
  string(APPEND problems "exit status ${rc}, expected ${EXPECT_EXIT}\n")
endif()
foreach(regex IN LISTS EXPECT)
  if(NOT all MATCHES "${regex}")
    string(APPEND problems "output lacks: ${regex}\n")
  endif()
endforeach()
foreach(regex IN LISTS REJECT)
  if(all MATCHES "${regex}")
    string(APPEND problems "output has: ${regex}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}--- output of ${COMMAND}:\n${all}")
endif()
