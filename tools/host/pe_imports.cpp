// Reads the import table of a Windows library file.
#include "pe_imports.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace fictif::host {

// Lists the libraries named in a Windows binary's import table by parsing the file's bytes,
// without loading it. It goes from the DOS header to the PE header, finds the import directory
// there and maps its addresses to file offsets through the section table. Names keep table order,
// and a file that cannot be read or is no PE image gives an empty list.
std::vector<std::string> pe_imported_libraries(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian fields, 0 past the end of the file.
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        if (at + 2 > image.size()) return 0;
        return static_cast<std::uint32_t>(static_cast<unsigned char>(image[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t { return u16(at) | u16(at + 2) << 16; };
    // 0x40 bytes make sure the field at 0x3C, the offset of the PE header, is present.
    if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) return {};
    const std::size_t pe = u32(0x3C);
    if (u32(pe) != 0x4550) return {};  // "PE\0\0"
    const std::size_t sections = u16(pe + 6), optional = pe + 24, optional_size = u16(pe + 20);
    const std::uint32_t magic = u16(optional);
    // The directories start 16 bytes later in a 64-bit image (0x20B); the import entry is the
    // second, 8 bytes in.
    const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
    const std::uint32_t import_rva = u32(directories + 8);
    // A file offset for a virtual address, through the section holding it.
    auto offset_of = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t s = 0; s < sections; ++s) {
            const std::size_t header = optional + optional_size + 40 * s;
            const std::uint32_t address = u32(header + 12), size = std::max(u32(header + 8), u32(header + 16));
            // With a section at address 0x2000 stored at 0x600, address 0x2010 gives offset 0x610.
            if (rva >= address && rva < address + size) return u32(header + 20) + (rva - address);
        }
        // 0 can mean "not found" because offset 0 holds the "MZ" mark.
        return 0;
    };
    std::vector<std::string> names;
    if (import_rva == 0 || (magic != 0x10B && magic != 0x20B)) return names;
    for (std::size_t entry = offset_of(import_rva); entry && entry + 20 <= image.size(); entry += 20) {
        const std::uint32_t name_rva = u32(entry + 12);
        // An entry without a name ends the table.
        if (name_rva == 0) break;
        const std::size_t at = offset_of(name_rva);
        const std::size_t end = at ? image.find('\0', at) : std::string::npos;
        // A name outside the sections or without its final zero stops the walk, keeping the names
        // found so far.
        if (end == std::string::npos) break;
        names.push_back(image.substr(at, end - at));
    }
    return names;
}

}  // namespace fictif::host
