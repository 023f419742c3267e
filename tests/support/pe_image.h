// Reads the export and import directories of a PE file (a Windows DLL).
#ifndef FICTIF_TESTS_PE_IMAGE_H
#define FICTIF_TESTS_PE_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace fictif::test {

struct PeExport {
    std::string name;
    std::uint32_t ordinal;  // as a host sees it: base + index
    std::uint32_t rva;
    bool forwarder;         // the address points back into the export directory
};

struct PeImage {
    std::uint16_t machine = 0;
    std::string dll_name;
    std::uint32_t ordinal_base = 0;
    std::uint32_t function_count = 0;  // entries of the export address table
    std::vector<PeExport> exports;     // in name-table order
    std::vector<std::string> imports;  // imported DLL names
    std::vector<std::string> imported_functions;  // imported by name, from every DLL
};

// Parses `path`; on failure returns false and says why in `error`.
bool read_pe_image(const std::string& path, PeImage& image, std::string& error);

}  // namespace fictif::test

#endif
