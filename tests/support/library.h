// The library under test, loaded by path from beside the test program.
#ifndef FICTIF_TESTS_LIBRARY_H
#define FICTIF_TESTS_LIBRARY_H

#include <string>

#include "dynamic_library.h"
#include "interface_catalogue.h"

namespace fictif::test {

namespace catalogue = host::catalogue;
using Library = host::DynamicLibrary;
using host::host_path;

inline std::string built_library_path() { return host::beside_program(FICTIF_LIBRARY_FILE); }

}  // namespace fictif::test

#endif
