// The libraries a Windows library file imports from, read from its import
// table: to name the one missing when the loader says only "not found".
#ifndef FICTIF_HOST_PE_IMPORTS_H
#define FICTIF_HOST_PE_IMPORTS_H

#include <filesystem>
#include <string>
#include <vector>

namespace fictif::host {

// The names in the import table of the PE file `file` ("KERNEL32.dll"),
// in the table's order; none for a file that is not a readable PE image.
std::vector<std::string> pe_imported_libraries(const std::filesystem::path& file);

}  // namespace fictif::host

#endif
