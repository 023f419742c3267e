# What `cmake --install` puts where, and the packages cpack makes from it:
# a ZIP per Windows target, a tar.gz for Linux.
# Every device's driver, side by side.
fictif_devices(devices)
install(TARGETS ${devices}
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib
  ARCHIVE DESTINATION lib)
install(TARGETS fictif-probe RUNTIME DESTINATION bin)
install(TARGETS fictif_tap RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(FILES ${FICTIF_KIT_DIR}/include/fictif.h DESTINATION include)
if(WIN32)
  # For hosts built with other toolchains, which make their own import library.
  foreach(device IN LISTS devices)
    get_target_property(def ${device} FICTIF_DEF_FILE)
    install(FILES ${def} DESTINATION lib)
  endforeach()
  get_target_property(def fictif_tap FICTIF_DEF_FILE)
  install(FILES ${def} DESTINATION lib)
endif()
# The licence, and the notice of fast_float, which every driver compiles in.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/fictif)
# The guides the README links to, with their pictures and the RC charge's
# lab sheet, in the same place relative to the README as in the sources.
file(GLOB guides ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.svg)
install(FILES ${guides} DESTINATION share/doc/fictif/docs)
install(FILES ${FICTIF_FAST_FLOAT_NOTICE} DESTINATION share/doc/fictif RENAME fast_float-copyright)
# The notice of libmodbus, which the Modbus driver links.
install(FILES ${FICTIF_LIBMODBUS_NOTICE} DESTINATION share/doc/fictif RENAME libmodbus-copyright)
# The scripted device compiles in Lua: its notice, and the experiments
# written for it, which a teacher copies beside a renamed driver.
install(FILES ${FICTIF_LUA_SOURCE_DIR}/../debian/copyright DESTINATION share/doc/fictif RENAME lua-copyright)
file(GLOB lua_experiments ${PROJECT_SOURCE_DIR}/devices/fictif_lua/*.lua)
install(FILES ${lua_experiments} DESTINATION share/doc/fictif/lua)
# The driver kit, as sources a driver's project compiles with its own
# toolchain, so that one install serves every target: the kit, the probe
# and its host code, the generator and its templates, and the package that
# find_package(fictif) reads.
set(kit_destination share/fictif)
install(DIRECTORY ${FICTIF_KIT_DIR}/ DESTINATION ${kit_destination}
  PATTERN "*.cmake.in" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/host ${PROJECT_SOURCE_DIR}/tools/probe
  DESTINATION ${kit_destination}/tools)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/new-driver/fictif-new-driver DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/new-driver/templates DESTINATION ${kit_destination}/new-driver)
include(CMakePackageConfigHelpers)
configure_file(${FICTIF_KIT_DIR}/cmake/fictifConfig.cmake.in ${CMAKE_BINARY_DIR}/kit/fictifConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kit/fictifConfigVersion.cmake
  COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/kit/fictifConfig.cmake ${CMAKE_BINARY_DIR}/kit/fictifConfigVersion.cmake
  DESTINATION ${kit_destination}/cmake)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/python ${PROJECT_SOURCE_DIR}/examples/pascal DESTINATION share/doc/fictif/examples
  PATTERN "__pycache__" EXCLUDE)

set(CPACK_PACKAGE_NAME fictif)
set(CPACK_PACKAGE_VENDOR fictif)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME ${FICTIF_TARGET})
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-x86_64)
endif()
include(CPack)
