# fictif_header_version(<out> <fictif.h>): the version the public header
# states (FICTIF_VERSION_MAJOR, _MINOR, _PATCH), as "major.minor.patch".
# The project takes its version from there, so that a host compiled against
# the header and the files the build stamps cannot disagree.
include_guard(GLOBAL)

function(fictif_header_version out header)
  set(parts "")
  foreach(part MAJOR MINOR PATCH)
    file(STRINGS "${header}" line REGEX "^#define FICTIF_VERSION_${part} [0-9]+$")
    if(NOT line MATCHES "^#define FICTIF_VERSION_${part} ([0-9]+)$")
      message(FATAL_ERROR "${header}: no line '#define FICTIF_VERSION_${part} <number>'")
    endif()
    list(APPEND parts ${CMAKE_MATCH_1})
  endforeach()
  list(JOIN parts "." version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()
