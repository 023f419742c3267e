# Installs the build into a fresh prefix, as a driver writer installs the
# kit, and checks that the install stands alone: it has the kit's entry
# points, and no installed file points back into the source tree. Run with
#   cmake -DBUILD=<build dir> -DPREFIX=<dir> -DSOURCE=<source dir> -P install_kit.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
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
