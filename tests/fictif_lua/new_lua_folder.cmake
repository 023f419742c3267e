# Writes a scripted device's folder with fictif-new-driver --lua, as a
# teacher does, into a fresh DIR, and checks what it holds.
#   cmake -DPYTHON=... -DTOOL=... -DDRIVER=... -DDIR=... -DNAME=... -DFILE=... -P new_lua_folder.cmake
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${PYTHON} ${TOOL} ${NAME} ${DIR} --lua --driver ${DRIVER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fictif-new-driver --lua exited with ${status}")
endif()
foreach(written ${FILE} ${NAME}.lua README.md)
  if(NOT EXISTS ${DIR}/${written})
    message(FATAL_ERROR "the folder lacks ${written}")
  endif()
endforeach()
