# Writes a scripted device's folder as a teacher does, into a fresh DIR:
# with fictif-new-driver --lua (PYTHON, TOOL, DRIVER), or with fictif-probe
# new-experiment (PROBE: the emulator and the probe), as on a lab PC that
# has no Python. Checks what the folder holds; with SAME, that its script
# and driver (and with SAME_README its README, where both name the probe
# alike) are what the generator wrote into SAME.
#   cmake -DPYTHON=... -DTOOL=... -DDRIVER=... -DDIR=... -DNAME=... -DFILE=... -P new_lua_folder.cmake
#   cmake "-DPROBE=<emulator;probe>" -DDIR=... -DNAME=... -DFILE=... [-DSAME=<dir>] [-DSAME_README=ON]
#         -P new_lua_folder.cmake
file(REMOVE_RECURSE ${DIR})
if(PROBE)
  set(maker fictif-probe new-experiment)
  execute_process(COMMAND ${PROBE} new-experiment ${NAME} ${DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(status EQUAL 0 AND NOT out MATCHES "^made [^\n]*: ${FILE}, ${NAME}\\.lua, README\\.md\n")
    message(FATAL_ERROR "${maker} said:\n${out}${err}")
  endif()
else()
  set(maker fictif-new-driver --lua)
  execute_process(COMMAND ${PYTHON} ${TOOL} ${NAME} ${DIR} --lua --driver ${DRIVER} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${maker} exited with ${status}:\n${out}${err}")
endif()
foreach(written ${FILE} ${NAME}.lua README.md)
  if(NOT EXISTS ${DIR}/${written})
    message(FATAL_ERROR "the folder lacks ${written}")
  endif()
endforeach()
# The README says how to reach the probe from the folder: by its path.
file(READ ${DIR}/README.md readme)
if(NOT readme MATCHES "\n    \"[^\"\n]*fictif-probe[^\"\n]*\" show ${FILE}\n")
  message(FATAL_ERROR "the README does not say how to run the probe on ${FILE}:\n${readme}")
endif()
if(SAME)
  set(compared ${NAME}.lua ${FILE})
  if(SAME_README)
    list(APPEND compared README.md)
  endif()
  foreach(file IN LISTS compared)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/${file} ${SAME}/${file} RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${file} differs from what fictif-new-driver --lua wrote in ${SAME}")
    endif()
  endforeach()
endif()
