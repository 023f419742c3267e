# The project's own devices. Each is one fictif_add_device() call in the
# root CMakeLists.txt, which builds its driver and records it; what every
# device gets is made from that record, with no list of devices elsewhere:
# the install and the packages (cmake/install_rules.cmake), the install
# test, the conformance test and the device's tests folder
# (tests/CMakeLists.txt).

set(FICTIF_DEVICE_COPYRIGHT "Copyright (c) 2026 the fictif authors, MIT License")

# fictif_add_device(<target> [DEVICE <device file>] [SOURCES <source>...]
#                   [DESCRIPTION <text>] [COPYRIGHT <text>]
#                   [CHECK <option of fictif-probe check>...]
#                   [CHECK_PROPERTIES <test property> <value>...])
# The driver of a device under devices/, by default of its device file
# devices/<target>/device.h (fictif_add_driver() takes the first
# arguments), installed and packaged, and checked by
# <target>_conforms: `fictif-probe check` with the CHECK options, a test
# with the CHECK_PROPERTIES (a fixture it needs, for one). Its own tests,
# if any, are in tests/<target>/.
function(fictif_add_device target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEVICE;COPYRIGHT" "CHECK;CHECK_PROPERTIES")
  if(NOT arg_DEVICE)
    set(arg_DEVICE "${PROJECT_SOURCE_DIR}/devices/${target}/device.h")
  endif()
  if(NOT arg_COPYRIGHT)
    set(arg_COPYRIGHT "${FICTIF_DEVICE_COPYRIGHT}")
  endif()
  fictif_add_driver(${target} DEVICE "${arg_DEVICE}" ${arg_UNPARSED_ARGUMENTS} COPYRIGHT "${arg_COPYRIGHT}")
  get_filename_component(folder "${arg_DEVICE}" DIRECTORY)
  get_filename_component(folder "${folder}" ABSOLUTE)
  # Every device folder has one shape (HACKING.md, "The shape of a device
  # folder"): devices/<target>/device.h.
  get_filename_component(device_file "${arg_DEVICE}" ABSOLUTE)
  if(NOT device_file STREQUAL "${PROJECT_SOURCE_DIR}/devices/${target}/device.h")
    message(FATAL_ERROR "fictif_add_device(${target}): the device file is devices/${target}/device.h, "
                        "not ${arg_DEVICE} (HACKING.md, \"The shape of a device folder\")")
  endif()
  set_property(GLOBAL APPEND PROPERTY FICTIF_DEVICES ${target})
  set_target_properties(${target} PROPERTIES FICTIF_DEVICE_FOLDER "${folder}"
    FICTIF_CHECK_OPTIONS "${arg_CHECK}" FICTIF_CHECK_PROPERTIES "${arg_CHECK_PROPERTIES}")
endfunction()

# fictif_devices(<out>): the targets of the devices, in the order added.
function(fictif_devices out)
  get_property(devices GLOBAL PROPERTY FICTIF_DEVICES)
  set(${out} ${devices} PARENT_SCOPE)
endfunction()

# fictif_check_device_folders(): every folder under devices/ holds the
# device file of a device added, so that a device folder without its
# fictif_add_device() line stops the configure instead of being left out.
function(fictif_check_device_folders)
  fictif_devices(devices)
  set(added "")
  foreach(device IN LISTS devices)
    get_target_property(folder ${device} FICTIF_DEVICE_FOLDER)
    list(APPEND added "${folder}")
  endforeach()
  file(GLOB folders LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/devices/*")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}" AND NOT folder IN_LIST added)
      file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${folder}")
      message(FATAL_ERROR "${name} holds no device added: add it with one fictif_add_device() line "
                          "in CMakeLists.txt (HACKING.md, \"Adding things\")")
    endif()
  endforeach()
endfunction()
