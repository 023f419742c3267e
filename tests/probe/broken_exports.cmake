# The export list of the deliberately broken driver, derived from the real one.
include(${FICTIF_KIT_DIR}/cmake/export_list.cmake)

# fictif_write_broken_exports(<def> <out> <flavour>)
# The export list of a deliberately broken driver, for testing the probe's
# check: one export missing, a decorated alias at the wrong entry, on
# 32-bit Windows a stdcall name on a cdecl function and, on Windows, a
# floating reading whose channel conversion raises invalid-operation for a
# NaN (faulty_conversion.cpp). <flavour> is win32, win64 or elf (a version
# script, which cannot point a name at another function).
function(fictif_write_broken_exports def out flavour)
  if(flavour STREQUAL "win64")
    fictif_write_def("${def}" "${out}.tmp" fictif_broken.dll win64)
    file(READ "${out}.tmp" text)
    file(REMOVE "${out}.tmp")
    string(REPLACE "    stdsad@12 = stdsad\n" "    stdsad@12 = stdrsad\n" text "${text}")
    string(REPLACE "    stdeadouble\n" "    stdeadouble = faulty_eadouble\n" text "${text}")
    string(REPLACE "    stdeadouble@8 = stdeadouble\n" "    stdeadouble@8 = faulty_eadouble\n" text "${text}")
  elseif(flavour STREQUAL "elf")
    fictif_write_version_script("${def}" "${out}.tmp")
    file(READ "${out}.tmp" text)
    file(REMOVE "${out}.tmp")
  else()
    fictif_write_def("${def}" "${out}.tmp" fictif_broken.dll win32)
    file(READ "${out}.tmp" text)
    file(REMOVE "${out}.tmp")
    string(REPLACE "    stdsad@12\n" "    stdsad@12 = stdrsad@4\n" text "${text}")
    string(REPLACE "    stdea = stdea@4\n" "    stdea = cea\n" text "${text}")
    string(REPLACE "    stdeadouble = stdeadouble@8\n" "    stdeadouble = faulty_eadouble@8\n" text "${text}")
    string(REPLACE "    stdeadouble@8\n" "    stdeadouble@8 = faulty_eadouble@8\n" text "${text}")
  endif()
  string(REGEX REPLACE "\n    cnsb;?\n" "\n" text "${text}")
  file(WRITE "${out}" "${text}")
endfunction()

# fictif_write_classless_exports(<def> <out> <flavour> <library file name>)
# The real export list without the DllClass symbols: a driver that gives a
# host everything it resolves, as a C or MSVC-built driver would.
function(fictif_write_classless_exports def out flavour file_name)
  if(flavour STREQUAL "elf")
    fictif_write_version_script("${def}" "${out}.tmp")
  else()
    fictif_write_def("${def}" "${out}.tmp" ${file_name} ${flavour})
  endif()
  file(READ "${out}.tmp" text)
  file(REMOVE "${out}.tmp")
  string(REGEX REPLACE "\n    _Z[A-Z]*8DllClass[A-Za-z0-9]*;?" "" text "${text}")
  file(WRITE "${out}" "${text}")
endfunction()
