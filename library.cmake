# The public header, for the library and for host programs.
add_library(fictif_headers INTERFACE)
target_include_directories(fictif_headers INTERFACE ${PROJECT_SOURCE_DIR}/include)

# The library, by layer: the exported entries (frame/) over the flavours'
# steps and the number texts (adapters/) over the device's code (device/,
# headers only). The host calls in at the top; nothing calls up.
add_library(fictif_objects OBJECT
  frame/std_entries.cpp
  frame/cdecl_entries.cpp
  frame/dll_class.cpp
  adapters/number_text.cpp
  adapters/fixed_text.cpp
  adapters/float_narrowing.cpp
  adapters/text_result.cpp)
if(WIN32)
  target_sources(fictif_objects PRIVATE frame/dll_main.cpp)
endif()
target_link_libraries(fictif_objects PUBLIC fictif_headers)
target_include_directories(fictif_objects PRIVATE ${PROJECT_SOURCE_DIR}/adapters ${PROJECT_SOURCE_DIR}/device)
# fast_float's headers alone: the cross compilers must not see the build
# machine's other headers.
find_path(FICTIF_FAST_FLOAT_DIR fast_float.h PATHS /usr/include/fast_float NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(fictif_objects SYSTEM PRIVATE ${FICTIF_FAST_FLOAT_DIR})
# Nothing in the library throws or needs the C++ runtime's exception
# machinery, unwind tables or thread support.
target_compile_options(fictif_objects PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables -fno-threadsafe-statics)
set_target_properties(fictif_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
fictif_warnings(fictif_objects)

add_library(fictif SHARED $<TARGET_OBJECTS:fictif_objects>)

if(WIN32)
  # The .def file is the export list: exactly its names are exported, with
  # ordinals given in the byte order of the names.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(target_def ${FICTIF_DEF})
  else()
    set(target_def ${CMAKE_CURRENT_BINARY_DIR}/fictif.def)
    fictif_write_def_x86_64(${FICTIF_DEF} ${target_def})
  endif()
  target_sources(fictif PRIVATE ${target_def})
  # The version resource, from the project's version.
  enable_language(RC)
  configure_file(frame/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
  target_sources(fictif PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  set(FICTIF_TARGET_DEF ${target_def})
  set_target_properties(fictif PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  target_link_options(fictif PRIVATE -s -Wl,--no-insert-timestamp)
else()
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/fictif.map)
  fictif_write_version_script(${FICTIF_DEF} ${version_script})
  target_link_options(fictif PRIVATE -Wl,--version-script=${version_script})
  set_property(TARGET fictif APPEND PROPERTY LINK_DEPENDS ${version_script})
endif()
set_property(TARGET fictif APPEND PROPERTY LINK_DEPENDS ${FICTIF_DEF})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FICTIF_DEF})
