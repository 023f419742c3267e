// Files beside the driver's own file, named after it: <driver>.ini,
// <driver>.trace.csv. The driver is the DLL or shared object the host
// loaded, under whatever name it was copied to (bench3.dll, libbench3.so:
// "bench3").
#ifndef FICTIF_KIT_SETTINGS_DRIVER_FILE_H
#define FICTIF_KIT_SETTINGS_DRIVER_FILE_H

#include <cstddef>
#include <cstdio>

namespace fictif::kit {

// The driver's file name without its folder, "lib" prefix (ELF) and
// extension: "bench3". Windows-1252 on Windows (a character it lacks is
// "?"), the file system's bytes elsewhere; "" if the system cannot say.
const char* driver_stem();

// Opens <driver's folder>/<stem><suffix> with the C runtime's fopen modes
// ("rb", "wb"); the path keeps every character of the folder's name (the
// wide API on Windows). Null if it cannot, with errno set.
std::FILE* open_beside_driver(const char* suffix, const char* mode);

#ifdef _WIN32
// The path of that file, for the Win32 file functions; false if the system
// cannot say or it does not fit.
bool path_beside_driver(const char* suffix, wchar_t* path, std::size_t capacity);
#endif

}  // namespace fictif::kit

#endif
