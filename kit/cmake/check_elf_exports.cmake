# Fails unless the shared object's dynamic symbol table defines exactly the
# plain export names. Run with
#   cmake -DDEF=<fictif.def> -DNM=<nm> -DLIBRARY=<libfictif.so> -P check_elf_exports.cmake
include("${CMAKE_CURRENT_LIST_DIR}/export_list.cmake")

fictif_read_exports("${DEF}" names symbols)
list(FILTER names EXCLUDE REGEX "@")
fictif_nm_symbols(defined "${NM}" -D --defined-only "${LIBRARY}")
list(SORT defined)
list(SORT names)
if(NOT defined STREQUAL names)
  set(extra ${defined})
  list(REMOVE_ITEM extra ${names})
  set(missing ${names})
  list(REMOVE_ITEM missing ${defined})
  message(FATAL_ERROR "dynamic symbols differ from the export list\n  extra: ${extra}\n  missing: ${missing}")
endif()
list(LENGTH names n)
message(STATUS "${LIBRARY} exports exactly the ${n} plain names")
