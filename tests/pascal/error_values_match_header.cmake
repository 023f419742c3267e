# The Pascal unit's error values are the header's: a Pascal host cannot
# include the C header, so the unit holds a copy, held here to the original.
# cmake -DHEADER=<fictif.h> -DUNIT=<fictif.pas> -P error_values_match_header.cmake
file(READ ${HEADER} header)
file(READ ${UNIT} unit)
foreach(pair "FICTIF_INT_ERROR;FictifIntError" "FICTIF_DOUBLE_ERROR;FictifDoubleError")
  list(GET pair 0 c_name)
  list(GET pair 1 pascal_name)
  if(NOT header MATCHES "#define ${c_name} \\(([^)]+)\\)")
    message(FATAL_ERROR "${HEADER} defines no ${c_name}")
  endif()
  set(c_value ${CMAKE_MATCH_1})
  if(NOT unit MATCHES "${pascal_name} = ([^;]+);")
    message(FATAL_ERROR "${UNIT} defines no ${pascal_name}")
  endif()
  if(NOT c_value STREQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "${pascal_name} is ${CMAKE_MATCH_1} in ${UNIT}, but ${c_name} is ${c_value} in ${HEADER}")
  endif()
endforeach()
