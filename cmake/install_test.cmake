# Installs the build into a fresh prefix, runs the installed probe against
# the installed library, and makes the package. Run with
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -DPROBE=<file name> -DLIBRARY=<installed path>
#         "-DEMULATOR=<program;...>" -DCPACK=<cpack> -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file include/fictif.h bin/${PROBE} ${LIBRARY} share/doc/fictif/README.md share/doc/fictif/LICENSE
             share/doc/fictif/fast_float-copyright
             share/doc/fictif/examples/python/fictif.py ${EXTRA_FILES})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed probe finds the installed library by itself.
foreach(command show check)
  execute_process(COMMAND ${EMULATOR} "${PREFIX}/bin/${PROBE}" ${command}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Appareil fictif|conforms: every finding holds")
    message(FATAL_ERROR "installed probe ${command} failed (${rc}):\n${out}${err}")
  endif()
endforeach()

execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${PREFIX}-package"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(GLOB packages "${PREFIX}-package/fictif-*.zip" "${PREFIX}-package/fictif-*.tar.gz")
if(NOT rc EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf ${packages} OUTPUT_VARIABLE listing)
if(NOT listing MATCHES "include/fictif.h" OR NOT listing MATCHES "bin/${PROBE}" OR NOT listing MATCHES "share/doc/fictif/LICENSE"
   OR NOT listing MATCHES "share/doc/fictif/fast_float-copyright")
  message(FATAL_ERROR "package ${packages} lacks files:\n${listing}")
endif()
message(STATUS "installed, probed and packaged: ${packages}")
