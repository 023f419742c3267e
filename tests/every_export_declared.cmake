# Every function the export list names is declared (or called) in FILE, so
# that a new operation missed there fails here rather than at a user's.
# PATTERN is a regular expression in which @NAME@ stands for the exported
# name ("stdsadstr") and @STEM@ for it without its prefix ("sadstr").
# cmake -DDEF=<interface.def> -DFILE=<file> -DPATTERN=<regex> -P every_export_declared.cmake
file(STRINGS ${DEF} lines REGEX "^    (std|c)[a-z]+( = .*)?$")
file(READ ${FILE} text)
set(missing "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ +([a-z]+).*" "\\1" name "${line}")
  string(REGEX REPLACE "^(std|c)" "" stem "${name}")
  string(REPLACE "@NAME@" "${name}" pattern "${PATTERN}")
  string(REPLACE "@STEM@" "${stem}" pattern "${pattern}")
  if(NOT text MATCHES "${pattern}")
    list(APPEND missing ${name})
  endif()
endforeach()
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${DEF} names no function")
endif()
if(missing)
  list(JOIN missing ", " shown)
  message(FATAL_ERROR "${FILE} lacks: ${shown}")
endif()
