# Installs the build into a fresh prefix, checks that the driver kit in it
# stands alone (no installed file points back into the source tree), runs
# the installed probe against the installed library, and makes the package.
# Run with
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -DSOURCE=<source dir> -DPROBE=<file name>
#         -DLIBRARY=<installed path> "-DDEVICE_FILES=<installed path;...>"
#         "-DEMULATOR=<program;...>" -DCPACK=<cpack> -P install_test.cmake
# LIBRARY is the probe's default library; DEVICE_FILES are every device's
# files, which the package holds too.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file include/fictif.h bin/${PROBE} ${LIBRARY} share/doc/fictif/README.md share/doc/fictif/LICENSE
             share/doc/fictif/docs/teaching.md share/doc/fictif/docs/probe.md share/doc/fictif/docs/rc_charge.svg
             share/doc/fictif/fast_float-copyright share/doc/fictif/libmodbus-copyright
             share/doc/fictif/examples/python/fictif.py ${DEVICE_FILES})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The driver kit, which a driver's project builds from this install alone.
foreach(file bin/fictif-new-driver share/fictif/cmake/fictifConfig.cmake share/fictif/cmake/fictifConfigVersion.cmake
             share/fictif/cmake/toolchain-mingw-i686.cmake share/fictif/cmake/toolchain-mingw-x86_64.cmake
             share/fictif/device/driver_kit.h share/fictif/include/fictif.h share/fictif/tools/probe/main.cpp
             share/fictif/new-driver/templates/device.h.in)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE installed "${PREFIX}/share/fictif/*" "${PREFIX}/bin/fictif-new-driver")
foreach(file IN LISTS installed)
  file(READ "${file}" text)
  string(REPLACE "${PREFIX}" "<prefix>" text "${text}")
  string(FIND "${text}" "${SOURCE}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} names the source tree")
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
foreach(file IN LISTS DEVICE_FILES)
  string(FIND "${listing}" "/${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "package ${packages} lacks ${file}:\n${listing}")
  endif()
endforeach()
message(STATUS "installed, probed and packaged: ${packages}")
