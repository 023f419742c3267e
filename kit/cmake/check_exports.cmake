# Fails when the export list and the code disagree: every global symbol the
# compiler produced for the library must be exported, and every export must
# name such a symbol. Run with
#   cmake -DDEF=<fictif.def> -DNM=<nm> -DOBJECTS=<obj;...> -DDECORATED=<ON|OFF> -P check_exports.cmake
# DECORATED is ON where the compiler decorates stdcall names (32-bit Windows).
include("${CMAKE_CURRENT_LIST_DIR}/export_list.cmake")

fictif_read_exports("${DEF}" names expected)
if(NOT DECORATED)
  list(TRANSFORM expected REPLACE "@[0-9]+$" "")
endif()
list(REMOVE_DUPLICATES expected)

fictif_nm_symbols(symbols "${NM}" --defined-only --extern-only ${OBJECTS})
set(produced)
foreach(symbol IN LISTS symbols)
  if(DECORATED)
    string(SUBSTRING "${symbol}" 1 -1 symbol)  # i686 symbols lead with one _
  endif()
  # Not exports: the entry point, the class's type information, and every
  # other C++ name (the kit's and the device's code, fast_float's inline
  # functions and tables, the standard library's instantiations): the
  # interface is C names and DllClass.
  if(symbol MATCHES "^DllMain(@[0-9]+)?$" OR symbol MATCHES "^_ZT[IS]" OR
     (symbol MATCHES "^_Z" AND NOT symbol MATCHES "^_Z[A-Z]*N?8DllClass") OR symbol MATCHES "^DW\\.ref\\.")
    continue()
  endif()
  list(APPEND produced "${symbol}")
endforeach()
list(REMOVE_DUPLICATES produced)

set(missing ${produced})
list(REMOVE_ITEM missing ${expected})
set(stale ${expected})
list(REMOVE_ITEM stale ${produced})
if(missing OR stale)
  message(FATAL_ERROR "export list and code disagree\n"
    "  defined in code, not exported: ${missing}\n"
    "  exported, not defined in code: ${stale}")
endif()
list(LENGTH expected n)
message(STATUS "export list matches the ${n} symbols the compiler produced")
