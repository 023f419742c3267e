# Makes a new driver project with the installed generator, then configures,
# builds and tests it with one of its presets, as its writer would: the kit
# found through fictif_ROOT alone. Run with
#   cmake -DPREFIX=<kit prefix> -DPROJECT=<dir> -DNAME=<name> -DPRESET=<preset>
#         "-DCOUNTS=<generator options>" -DSOURCE=<source dir> [-DTESTS=<n>]
#         [-DADAPT=<adapting script>] -P build_generated_driver.cmake
file(REMOVE_RECURSE "${PROJECT}")
if(NOT TESTS)
  set(TESTS 1)  # the conformance test
endif()
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(work "${CMAKE_CURRENT_BINARY_DIR}")
run("${PREFIX}/bin/fictif-new-driver" ${NAME} "${PROJECT}" ${COUNTS})
set(ENV{fictif_ROOT} "${PREFIX}")
set(work "${PROJECT}")
run("${CMAKE_COMMAND}" --preset ${PRESET})
run("${CMAKE_COMMAND}" --build --preset ${PRESET})
run("${CMAKE_CTEST_COMMAND}" --preset ${PRESET})
if(NOT out MATCHES "100% tests passed, 0 tests failed out of ${TESTS}")
  message(FATAL_ERROR "the conformance tests did not all run:\n${out}")
endif()
message(STATUS "${out}")

# A driver for an instrument: adapted by its command table alone, it builds
# again and passes its own tests, whose simulated instrument reads the
# same table; then adapted to an instrument written apart, in the place of
# its own, it passes the same tests against that one.
if(ADAPT)
  foreach(instrument IN ITEMS own other)
    run("${ADAPT}" "${PROJECT}" ${instrument})
    run("${CMAKE_COMMAND}" --build --preset ${PRESET})
    run("${CMAKE_CTEST_COMMAND}" --preset ${PRESET})
    if(NOT out MATCHES "100% tests passed, 0 tests failed out of ${TESTS}")
      message(FATAL_ERROR "adapted by its table (${instrument} instrument), the tests did not all pass:\n${out}")
    endif()
    message(STATUS "adapted by its command table, against the ${instrument} instrument:\n${out}")
  endforeach()
endif()

# Everything the build compiled came from the install, nothing from the
# source tree it was installed from.
file(READ "${PROJECT}/build/${PRESET}/build.ninja" rules)
string(REPLACE "${PROJECT}" "<project>" rules "${rules}")
string(REPLACE "${PREFIX}" "<kit>" rules "${rules}")
string(FIND "${rules}" "${SOURCE}/" at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${rules}" ${at} 200 context)
  message(FATAL_ERROR "the build uses a file of the source tree: ${context}")
endif()
message(STATUS "${NAME} (${COUNTS}) builds and conforms on ${PRESET}")
