# The driver kit's build. fictif_add_driver() makes a driver library of the
# interface from one device file; fictif_add_probe() builds fictif-probe
# for the same target, and fictif_add_conformance_test() checks the driver
# with it. This project uses it for its own devices, and a driver's project
# gets it, installed, through find_package(fictif).
include_guard(GLOBAL)

get_filename_component(FICTIF_KIT_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
# The probe's sources: beside the kit in this project, in the installed
# share/fictif/ after `cmake --install`.
if(NOT FICTIF_TOOLS_DIR)
  get_filename_component(FICTIF_TOOLS_DIR "${FICTIF_KIT_DIR}/../tools" ABSOLUTE)
endif()
# The templates of fictif-new-driver, whose Lua folder the probe makes too:
# beside the tools in this project, in the installed share/fictif/.
if(NOT FICTIF_TEMPLATES_DIR)
  get_filename_component(FICTIF_TEMPLATES_DIR "${FICTIF_TOOLS_DIR}/new-driver/templates" ABSOLUTE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/export_list.cmake)
# The export list of the interface, every driver's and the tests'.
set(FICTIF_DEF ${FICTIF_KIT_DIR}/frame/interface.def)
include(${CMAKE_CURRENT_LIST_DIR}/warnings.cmake)

# What the code of every target needs, driver and hosts alike. On 32-bit
# x86, SSE2 arithmetic: a double result must not depend on the precision the
# host left the x87 unit in (hosts need it too, to pass NaNs untouched). On
# Windows, self-contained binaries: the runtime is linked in, so a DLL
# imports only KERNEL32 and msvcrt.
set(FICTIF_KIT_COMPILE_OPTIONS "")
set(FICTIF_KIT_LINK_OPTIONS "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  list(APPEND FICTIF_KIT_COMPILE_OPTIONS -msse2 -mfpmath=sse)
endif()
if(WIN32)
  list(APPEND FICTIF_KIT_LINK_OPTIONS -static)
endif()

# The target the build makes, by the name of its preset: win32, win64, or
# linux for any ELF system.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(FICTIF_TARGET win32)
elseif(WIN32)
  set(FICTIF_TARGET win64)
else()
  set(FICTIF_TARGET linux)
endif()

# The languages the kit's functions need: enabled here, at the includer's
# scope, as a function cannot. The version resource of a DLL, and the
# probe's measured call on 32-bit Windows.
if(WIN32)
  enable_language(RC)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    enable_language(ASM)
  endif()
endif()

# fictif_kit_target_options(<target>): those options, on one target.
function(fictif_kit_target_options target)
  target_compile_options(${target} PRIVATE ${FICTIF_KIT_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${FICTIF_KIT_LINK_OPTIONS})
  target_compile_features(${target} PRIVATE cxx_std_20)
endfunction()

# fictif_kit_code_options(<target>): how the code of a driver and of the
# kit's libraries is compiled. Nothing in the kit throws or needs the C++
# runtime's exception machinery or unwind tables, and a device reports
# failures by answer. Function-local statics keep their thread-safe
# initialisation: a device's code may be called from several host threads
# at once. Position-independent, as it goes into a shared library, and
# hidden: the export list alone says what a driver exports.
function(fictif_kit_code_options target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  fictif_kit_target_options(${target})
  fictif_warnings(${target})
endfunction()

# fictif_kit_library(<target> SOURCES <file>... [FOR_SIZE <file>...]): a
# static library of the kit's code, from its files (named from kit/), a
# driver's code as fictif_kit_code_options() compiles it. FOR_SIZE are
# files compiled for size: code that runs once, or off the fast path.
function(fictif_kit_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;FOR_SIZE")
  list(TRANSFORM arg_SOURCES PREPEND ${FICTIF_KIT_DIR}/)
  list(TRANSFORM arg_FOR_SIZE PREPEND ${FICTIF_KIT_DIR}/)
  add_library(${target} STATIC ${arg_SOURCES} ${arg_FOR_SIZE})
  if(arg_FOR_SIZE)
    set_source_files_properties(${arg_FOR_SIZE} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Os)
  endif()
  fictif_kit_code_options(${target})
endfunction()

# The interface's header, for drivers and hosts.
if(NOT TARGET fictif_headers)
  add_library(fictif_headers INTERFACE)
  target_include_directories(fictif_headers INTERFACE ${FICTIF_KIT_DIR}/include)
endif()

# The folder of fast_float's headers alone, from its package's include
# folder when the package is found (Debian's libfast-float-dev has one):
# the cross compilers must not see the build machine's other headers.
find_package(FastFloat CONFIG QUIET NO_CMAKE_FIND_ROOT_PATH)
set(_fictif_fast_float_hints /usr/include/fast_float)
if(TARGET FastFloat::fast_float)
  get_target_property(_fictif_fast_float_includes FastFloat::fast_float INTERFACE_INCLUDE_DIRECTORIES)
  list(TRANSFORM _fictif_fast_float_includes APPEND /fast_float)
  list(PREPEND _fictif_fast_float_hints ${_fictif_fast_float_includes})
endif()
find_path(FICTIF_FAST_FLOAT_DIR fast_float.h HINTS ${_fictif_fast_float_hints} PATH_SUFFIXES fast_float
          NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "the folder of fast_float.h")
# Its copyright and licence, which ship with what compiles it in.
find_file(FICTIF_FAST_FLOAT_NOTICE copyright PATHS /usr/share/doc/libfast-float-dev NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# fictif_kit_support: the kit's code a device may call (its driver's
# folder, the fair lock, the registry of channels described at run time,
# its settings), as a static library, so that a driver links only what it
# calls. Made with the first driver, under the options set by then.
function(fictif_add_kit_support)
  # The settings, read at a change at most every 250 ms, and the trace's
  # text off the fast path: compiled for size.
  fictif_kit_library(fictif_kit_support
    SOURCES device/device_state.cpp device/driver_folder.cpp device/lock.cpp device/runtime_channels.cpp trace/trace_writer.cpp
    FOR_SIZE settings/driver_file.cpp settings/faults.cpp settings/ini_reader.cpp settings/settings.cpp settings/settings_file.cpp
             trace/exact_text.cpp trace/trace_text.cpp)
  if(WIN32)
    # A function-local static's guard without the C++ runtime's exception
    # support, which the runtime's own would link in.
    target_sources(fictif_kit_support PRIVATE ${FICTIF_KIT_DIR}/device/static_guard.cpp)
    # Allocation and the C++ library's error paths without exceptions: a
    # device's std::string or std::vector would link them in otherwise.
    target_sources(fictif_kit_support PRIVATE ${FICTIF_KIT_DIR}/device/alloc_without_exceptions.cpp)
  endif()
  target_include_directories(fictif_kit_support PUBLIC ${FICTIF_KIT_DIR}/device ${FICTIF_KIT_DIR}/settings
                             ${FICTIF_KIT_DIR}/trace PRIVATE ${FICTIF_KIT_DIR}/adapters)
  target_link_libraries(fictif_kit_support PRIVATE ${CMAKE_DL_LIBS})
  # The trace reads its exact numbers back with the kit's number code.
  if(NOT TARGET fictif_kit_numbers)
    fictif_add_kit_numbers()
  endif()
  target_link_libraries(fictif_kit_support PUBLIC fictif_kit_numbers)
endfunction()

# fictif_kit_numbers: the kit's reading and writing of numbers, which no
# device changes, as a static library: compiled once per build, not once
# per driver. Made with the first driver, under the options set by then.
function(fictif_add_kit_numbers)
  # fast_float's conversion serves only numbers off the exact path, and is
  # the largest code in a driver: compiled for size.
  fictif_kit_library(fictif_kit_numbers
    SOURCES adapters/number_text.cpp adapters/fixed_text.cpp adapters/float_narrowing.cpp
    FOR_SIZE adapters/decimal_conversion.cpp)
  target_include_directories(fictif_kit_numbers PRIVATE ${FICTIF_KIT_DIR}/adapters ${FICTIF_KIT_DIR}/device)
  target_include_directories(fictif_kit_numbers SYSTEM PRIVATE ${FICTIF_FAST_FLOAT_DIR})
endfunction()

# fictif_kit_link: the line link to an instrument (kit/link/), for the
# drivers that ask for it with fictif_add_driver(... INSTRUMENT_LINK): only
# they import the system's sockets (ws2_32.dll) and, on Linux, need
# libserialport.
function(fictif_add_kit_link)
  # Its code waits on an instrument (but for the hold-off's look at the
  # clock): compiled for size.
  fictif_kit_library(fictif_kit_link
    SOURCES link/link_clock.cpp
    FOR_SIZE link/link.cpp link/answer_reading.cpp link/option_text.cpp link/shortest_number.cpp link/tcp_transport.cpp
             link/serial_transport.cpp)
  target_include_directories(fictif_kit_link PUBLIC ${FICTIF_KIT_DIR}/link PRIVATE ${FICTIF_KIT_DIR}/adapters)
  target_link_libraries(fictif_kit_link PUBLIC fictif_kit_numbers fictif_kit_support)
  if(WIN32)
    target_link_libraries(fictif_kit_link PUBLIC ws2_32)
  else()
    find_library(FICTIF_SERIALPORT_LIBRARY serialport REQUIRED DOC "libserialport (Debian's libserialport-dev)")
    find_path(FICTIF_SERIALPORT_INCLUDE libserialport.h REQUIRED)
    target_link_libraries(fictif_kit_link PUBLIC ${FICTIF_SERIALPORT_LIBRARY})
    target_include_directories(fictif_kit_link SYSTEM PRIVATE ${FICTIF_SERIALPORT_INCLUDE})
  endif()
endfunction()

# fictif_device_file_name(<out> <device file>)
# The base name the device file gives its driver (its `file_name`).
function(fictif_device_file_name out device)
  file(STRINGS "${device}" lines REGEX "static constexpr char file_name\\[\\] = \"[^\"]*\";")
  list(LENGTH lines n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "${device}: name the driver's file once, on one line: static constexpr char file_name[] = \"mydevice\";")
  endif()
  string(REGEX MATCH "file_name\\[\\] = \"([^\"]*)\"" match "${lines}")
  set(name "${CMAKE_MATCH_1}")
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${device}: the driver's file name '${name}' must be letters, digits and _, not starting with a digit")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# fictif_add_driver(<target> DEVICE <device file> [SOURCES <source>...]
#                   [VERSION <x.y.z>] [DESCRIPTION <text>] [COPYRIGHT <text>]
#                   [INSTRUMENT_LINK])
# The driver library of the device: every export of the interface under
# both prefixes, its export list, on Windows its version resource (from
# VERSION and DESCRIPTION, by default the project's, and COPYRIGHT). The
# file is named by
# the device's `file_name`: <name>.dll, lib<name>.so. SOURCES are the
# device's own further sources. INSTRUMENT_LINK links fictif::kit::Link
# (kit/link/link.h) for a device that talks to an instrument. The driver's
# objects are <target>_objects; the kit's number code, which every driver
# links, is fictif_kit_numbers.
function(fictif_add_driver target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTRUMENT_LINK" "DEVICE;VERSION;DESCRIPTION;COPYRIGHT" "SOURCES")
  if(NOT arg_DEVICE)
    message(FATAL_ERROR "fictif_add_driver(${target}): name the device file with DEVICE")
  endif()
  get_filename_component(device "${arg_DEVICE}" ABSOLUTE)
  if(NOT EXISTS "${device}")
    message(FATAL_ERROR "fictif_add_driver(${target}): no device file ${device}")
  endif()
  fictif_device_file_name(file_name "${device}")
  if(NOT arg_VERSION)
    set(arg_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT arg_VERSION)
    set(arg_VERSION 0.0.0)
  endif()
  if(NOT DEFINED arg_DESCRIPTION)
    set(arg_DESCRIPTION "${PROJECT_DESCRIPTION}")
  endif()

  # The entries over the flavours' steps and the number texts over the
  # device's code, which they include inline. The host calls in at the top.
  # declared_settings.cpp is the one hook the kit's libraries call up to:
  # the keys this device declares, for the settings and trace code that is
  # compiled once for every driver.
  set(objects ${target}_objects)
  add_library(${objects} OBJECT
    ${FICTIF_KIT_DIR}/frame/std_entries.cpp
    ${FICTIF_KIT_DIR}/frame/cdecl_entries.cpp
    ${FICTIF_KIT_DIR}/frame/dll_class.cpp
    ${FICTIF_KIT_DIR}/frame/declared_settings.cpp
    ${FICTIF_KIT_DIR}/adapters/text_result.cpp
    ${arg_SOURCES})
  if(WIN32)
    target_sources(${objects} PRIVATE ${FICTIF_KIT_DIR}/frame/dll_main.cpp)
  else()
    target_sources(${objects} PRIVATE ${FICTIF_KIT_DIR}/frame/unload.cpp)
  endif()
  target_link_libraries(${objects} PUBLIC fictif_headers)
  get_filename_component(device_dir "${device}" DIRECTORY)
  target_include_directories(${objects} PRIVATE ${FICTIF_KIT_DIR}/frame ${FICTIF_KIT_DIR}/adapters ${FICTIF_KIT_DIR}/binding
                             ${FICTIF_KIT_DIR}/device ${FICTIF_KIT_DIR}/settings ${FICTIF_KIT_DIR}/trace
                             ${FICTIF_KIT_DIR}/link ${device_dir})
  target_include_directories(${objects} SYSTEM PRIVATE ${FICTIF_FAST_FLOAT_DIR})
  target_compile_definitions(${objects} PRIVATE FICTIF_DEVICE_HEADER="${device}" FICTIF_DEVICE_FILE_NAME="${file_name}")
  fictif_kit_code_options(${objects})

  if(NOT TARGET fictif_kit_support)
    fictif_add_kit_support()
  endif()
  if(NOT TARGET fictif_kit_numbers)
    fictif_add_kit_numbers()
  endif()
  add_library(${target} SHARED $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${target} PRIVATE fictif_kit_numbers fictif_kit_support)
  if(arg_INSTRUMENT_LINK)
    if(NOT TARGET fictif_kit_link)
      fictif_add_kit_link()
    endif()
    target_link_libraries(${target} PRIVATE fictif_kit_link)
  endif()
  fictif_kit_target_options(${target})
  fictif_export_interface(${target} ${file_name} "${arg_VERSION}" "${arg_DESCRIPTION}" "${arg_COPYRIGHT}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FICTIF_DEF} ${device})
endfunction()

# fictif_export_interface(<target> <file name> <version> <description> <copyright>)
# Makes the shared library <target> a driver of the interface: the file
# <file name>.dll or lib<file name>.so, exporting exactly the names of the
# export list (a .def on Windows, ordinals in the byte order of the names;
# a version script on ELF), with the version resource on Windows. Every
# driver gets it from fictif_add_driver(); a library with entries of its
# own (the tap) calls it itself.
function(fictif_export_interface target file_name version description copyright)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name})
  if(WIN32)
    # The .def file is the export list: exactly its names are exported, with
    # ordinals given in the byte order of the names.
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${file_name}.def)
    fictif_write_def(${FICTIF_DEF} ${def} ${file_name}.dll ${FICTIF_TARGET})
    target_sources(${target} PRIVATE ${def})
    # The version resource.
    string(REGEX MATCHALL "[0-9]+" parts "${version}.0.0.0")
    list(SUBLIST parts 0 3 parts)
    list(JOIN parts "," version_commas)
    set(copyright_value "")
    if(copyright)
      set(copyright_value "      VALUE \"LegalCopyright\", \"${copyright}\"\n")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${FICTIF_KIT_DIR}/frame/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "lib" FICTIF_DEF_FILE ${def})
    target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp)
  else()
    # ELF exports the plain names only: its linker reads "name@N" as a
    # symbol version.
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${file_name}.map)
    fictif_write_version_script(${FICTIF_DEF} ${version_script})
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${FICTIF_DEF})
endfunction()

# fictif_add_probe(<driver target>)
# fictif-probe for this target, whose default library is the driver, and
# the host code it is built on (fictif_host), which tests may link too.
function(fictif_add_probe driver)
  set(host ${FICTIF_TOOLS_DIR}/host)
  set(probe ${FICTIF_TOOLS_DIR}/probe)
  add_library(fictif_host STATIC
    ${host}/dynamic_library.cpp
    ${host}/interface_catalogue.cpp
    ${host}/invoke.cpp
    ${host}/cp1252.cpp
    ${host}/safe_read.cpp
    ${host}/pe_imports.cpp
    ${host}/fp_traps.cpp
    ${host}/file_version.cpp)
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Calls through hand-written machine code, to see a convention mismatch.
    target_sources(fictif_host PRIVATE ${host}/measured_call_i686.S ${host}/measured_call.cpp)
  endif()
  target_include_directories(fictif_host PUBLIC ${host})
  target_link_libraries(fictif_host PUBLIC fictif_headers ${CMAKE_DL_LIBS})
  if(WIN32)
    # The version resource of a library file; the wide command line.
    target_link_libraries(fictif_host PUBLIC version shell32)
  endif()
  fictif_kit_target_options(fictif_host)
  fictif_warnings(fictif_host)

  # The probe's commands are a library of their own, for tests of the
  # check's tables.
  add_library(fictif_probe_commands STATIC
    ${probe}/check/check_state.cpp
    ${probe}/check/checker.cpp
    ${probe}/check/checks.cpp
    ${probe}/check/findings.cpp
    ${probe}/check/gate.cpp
    ${probe}/check/load.cpp
    ${probe}/check/outputs.cpp
    ${probe}/check/slow_calls.cpp
    ${probe}/check/timing.cpp
    ${probe}/check/topics.cpp
    ${probe}/commands/call_command.cpp
    ${probe}/commands/check_command.cpp
    ${probe}/commands/command_line.cpp
    ${probe}/commands/new_experiment_command.cpp
    ${probe}/commands/fault_command.cpp
    ${probe}/commands/panel.cpp
    ${probe}/commands/record_command.cpp
    ${probe}/commands/trace_command.cpp
    ${probe}/commands/watch_command.cpp
    ${probe}/commands/watch_panel.cpp
    ${probe}/commands/watch_trace.cpp
    ${probe}/driver/channel_scale.cpp
    ${probe}/driver/driver.cpp
    ${probe}/driver/format.cpp
    ${probe}/driver/number_words.cpp
    ${probe}/isolation/isolation.cpp
    ${probe}/isolation/supervisor.cpp
    ${probe}/report/csv_output.cpp
    ${probe}/report/junit_report.cpp
    ${probe}/report/svg_plot.cpp
    ${probe}/terminal/console_stream.cpp
    ${probe}/terminal/screen_text.cpp
    ${probe}/terminal/terminal.cpp)
  target_include_directories(fictif_probe_commands PUBLIC ${probe})
  # The Lua folder's templates, embedded from their one source at build
  # time: new-experiment writes what fictif-new-driver --lua writes.
  file(GLOB lua_templates CONFIGURE_DEPENDS ${FICTIF_TEMPLATES_DIR}/lua/*.in)
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/fictif_probe_embedded)
  add_custom_command(OUTPUT ${embedded}/lua_templates.h
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${embedded}/lua_templates.h -DNAME=kLuaTemplates "-DFILES=${lua_templates}"
            -P ${FICTIF_KIT_DIR}/cmake/embed_texts.cmake
    DEPENDS ${lua_templates} ${FICTIF_KIT_DIR}/cmake/embed_texts.cmake VERBATIM)
  target_sources(fictif_probe_commands PRIVATE ${embedded}/lua_templates.h)
  target_include_directories(fictif_probe_commands PRIVATE ${embedded})
  target_link_libraries(fictif_probe_commands PUBLIC fictif_host)
  fictif_kit_target_options(fictif_probe_commands)
  fictif_warnings(fictif_probe_commands)
  add_executable(fictif-probe ${probe}/main.cpp)
  target_link_libraries(fictif-probe PRIVATE fictif_probe_commands)
  target_compile_definitions(fictif_probe_commands PUBLIC FICTIF_VERSION="${FICTIF_KIT_VERSION}")
  target_compile_definitions(fictif-probe PRIVATE FICTIF_LIBRARY_FILE="$<TARGET_FILE_NAME:${driver}>")
  add_dependencies(fictif-probe ${driver})
  fictif_kit_target_options(fictif-probe)
  fictif_warnings(fictif-probe)
endfunction()

# fictif_add_conformance_test(<driver target> [EXERCISE_OUTPUTS] [HOSTILE_OUTPUTS]
#   [ALLOW_NO_ANSWER] [TOLERANCE abs[,rel]] [ENVIRONMENT var=value...]
#   [FIXTURES name...] [ARGS arg...])
# A test, <driver target>_conforms, that runs `fictif-probe check` on the
# built driver (under the toolchain's emulator, Wine for Windows); it passes
# when every finding of the check holds. Builds the probe if need be.
#   EXERCISE_OUTPUTS  also check the writes (--exercise-outputs): outputs are
#                     set to what they read back, then put back
#   HOSTILE_OUTPUTS   any value to any output (--hostile-outputs): for a
#                     simulated device, never for one with live outputs
#   ALLOW_NO_ANSWER   a device that gives no answer passes (not attached)
#   TOLERANCE         how far apart two readings of a live input may be
#   ENVIRONMENT, FIXTURES  the test's ENVIRONMENT and FIXTURES_REQUIRED
#   ARGS              more options of `fictif-probe check` (--slow 50)
function(fictif_add_conformance_test driver)
  cmake_parse_arguments(PARSE_ARGV 1 conformance "EXERCISE_OUTPUTS;HOSTILE_OUTPUTS;ALLOW_NO_ANSWER" "TOLERANCE"
    "ENVIRONMENT;FIXTURES;ARGS")
  if(conformance_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fictif_add_conformance_test(${driver}): unknown arguments: ${conformance_UNPARSED_ARGUMENTS}")
  endif()
  if(conformance_HOSTILE_OUTPUTS AND NOT conformance_EXERCISE_OUTPUTS)
    message(FATAL_ERROR "fictif_add_conformance_test(${driver}): HOSTILE_OUTPUTS needs EXERCISE_OUTPUTS")
  endif()
  set(options)
  if(conformance_EXERCISE_OUTPUTS)
    list(APPEND options --exercise-outputs)
  endif()
  if(conformance_HOSTILE_OUTPUTS)
    list(APPEND options --hostile-outputs)
  endif()
  if(conformance_ALLOW_NO_ANSWER)
    list(APPEND options --allow-no-answer)
  endif()
  if(DEFINED conformance_TOLERANCE)
    list(APPEND options --tolerance ${conformance_TOLERANCE})
  endif()
  if(NOT TARGET fictif-probe)
    fictif_add_probe(${driver})
  endif()
  add_test(NAME ${driver}_conforms COMMAND fictif-probe check ${options} ${conformance_ARGS} $<TARGET_FILE:${driver}>)
  # A first run of Wine makes its prefix, which takes a while.
  set_tests_properties(${driver}_conforms PROPERTIES TIMEOUT 600)
  if(conformance_ENVIRONMENT)
    set_tests_properties(${driver}_conforms PROPERTIES ENVIRONMENT "${conformance_ENVIRONMENT}")
  endif()
  if(conformance_FIXTURES)
    set_tests_properties(${driver}_conforms PROPERTIES FIXTURES_REQUIRED "${conformance_FIXTURES}")
  endif()
endfunction()
