# libmodbus, for the Modbus driver: fictif_libmodbus.
#
# On Linux, Debian's libmodbus-dev, found with pkg-config. Debian ships no
# MinGW build of it, so the Windows targets compile Debian's source package
# (which tools/fetch-source.sh unpacks into build/sources/libmodbus, with
# Debian's patches) as a static library, once per build folder, with a
# config.h of our own for Winsock. The DLL then imports only ws2_32.dll
# beyond the kit's KERNEL32.dll and msvcrt.dll.
include_guard(GLOBAL)

# Its copyright and licence (LGPL 2.1 or later), which ship with the driver
# that links it: FICTIF_LIBMODBUS_NOTICE.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FICTIF_LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
  add_library(fictif_libmodbus INTERFACE)
  target_link_libraries(fictif_libmodbus INTERFACE PkgConfig::FICTIF_LIBMODBUS)
  find_file(FICTIF_LIBMODBUS_NOTICE copyright PATHS /usr/share/doc/libmodbus5 /usr/share/doc/libmodbus-dev
            NO_DEFAULT_PATH REQUIRED)
  return()
endif()

set(FICTIF_LIBMODBUS_SOURCE ${PROJECT_SOURCE_DIR}/build/sources/libmodbus CACHE PATH
    "Debian's libmodbus source package, unpacked (tools/fetch-source.sh libmodbus)")
if(NOT EXISTS ${FICTIF_LIBMODBUS_SOURCE}/src/modbus.c)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch-source.sh libmodbus RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0 OR NOT EXISTS ${FICTIF_LIBMODBUS_SOURCE}/src/modbus.c)
    message(FATAL_ERROR "no libmodbus source in ${FICTIF_LIBMODBUS_SOURCE}: run tools/setup.sh, "
                        "or set FICTIF_LIBMODBUS_SOURCE to an unpacked libmodbus source package")
  endif()
endif()
set(source ${FICTIF_LIBMODBUS_SOURCE}/src)
set(FICTIF_LIBMODBUS_NOTICE ${FICTIF_LIBMODBUS_SOURCE}/debian/copyright)

# modbus-version.h, from the version configure.ac states.
file(STRINGS ${FICTIF_LIBMODBUS_SOURCE}/configure.ac version_lines REGEX "m4_define\\(\\[libmodbus_version_(major|minor|micro)\\]")
foreach(part major minor micro)
  string(REGEX MATCH "libmodbus_version_${part}\\], \\[([0-9]+)\\]" match "${version_lines}")
  string(TOUPPER ${part} PART)
  set(LIBMODBUS_VERSION_${PART} ${CMAKE_MATCH_1})
endforeach()
set(LIBMODBUS_VERSION ${LIBMODBUS_VERSION_MAJOR}.${LIBMODBUS_VERSION_MINOR}.${LIBMODBUS_VERSION_MICRO})
set(generated ${CMAKE_BINARY_DIR}/libmodbus/include)
configure_file(${source}/modbus-version.h.in ${generated}/modbus-version.h @ONLY)

add_library(fictif_libmodbus STATIC
  ${source}/modbus.c ${source}/modbus-data.c ${source}/modbus-rtu.c ${source}/modbus-tcp.c)
target_include_directories(fictif_libmodbus PUBLIC ${source} ${generated})
# Our config.h, for libmodbus's own sources only.
target_include_directories(fictif_libmodbus PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# getaddrinfo and inet_pton are Winsock's from Windows Vista on. Its
# printf-style calls (debug output, which the driver leaves off) go to
# msvcrt's, not MinGW's own printf, which would add 23 KB to the driver.
target_compile_definitions(fictif_libmodbus PRIVATE WINVER=0x0600 _WIN32_WINNT=0x0600 __USE_MINGW_ANSI_STDIO=0)
target_link_libraries(fictif_libmodbus PUBLIC ws2_32)
target_compile_options(fictif_libmodbus PRIVATE ${FICTIF_KIT_COMPILE_OPTIONS} -w)
set_target_properties(fictif_libmodbus PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
