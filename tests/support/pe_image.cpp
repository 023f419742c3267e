// Walks a PE file's export and import directories.
#include "pe_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fictif::test {
namespace {

// Lists what a PE file exports and imports by parsing its bytes, without loading it as a module.
// read_pe_image hands the whole file to a Reader, whose reads throw when they would pass the end,
// then goes from the headers through the section table to the two directories. These hold
// addresses relative to the loaded image, which the at lambda turns into file offsets. A standard
// exception on the way becomes a false return, with image perhaps partly filled. The lists are
// appended to and not cleared, so callers should pass a fresh PeImage.
class Reader {
public:
    explicit Reader(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t u16(std::size_t at) const
    {
        check(at, 2);
        // PE fields are little-endian, so the value is assembled byte by byte and does not depend
        // on the host's byte order: 0B 02 gives 0x20B.
        return std::uint32_t{bytes_[at]} | std::uint32_t{bytes_[at + 1]} << 8;
    }
    std::uint32_t u32(std::size_t at) const
    {
        check(at, 4);
        return std::uint32_t{bytes_[at]} | std::uint32_t{bytes_[at + 1]} << 8 | std::uint32_t{bytes_[at + 2]} << 16 |
               std::uint32_t{bytes_[at + 3]} << 24;
    }
    std::string text(std::size_t at) const
    {
        std::string s;
        // Each byte is checked before it is read, so a text without a terminator throws at the end
        // of the file.
        for (check(at, 1); bytes_[at] != 0; check(++at, 1)) s += static_cast<char>(bytes_[at]);
        return s;
    }

private:
    void check(std::size_t at, std::size_t n) const
    {
        // Testing at first keeps the subtraction from wrapping, and comparing what remains avoids
        // an overflow in at + n.
        if (at > bytes_.size() || bytes_.size() - at < n) throw std::runtime_error("read past the end of the file");
    }
    std::vector<unsigned char> bytes_;
};

struct Section {
    std::uint32_t rva, size, file_offset;
};

}  // namespace

bool read_pe_image(const std::string& path, PeImage& image, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const Reader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
    try {
        // Offset 0x3C holds the position of the PE signature. Its 4 bytes and the 20-byte file
        // header come before the optional header, hence pe + 24.
        const std::uint32_t pe = r.u32(0x3C);
        if (r.u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
        image.machine = static_cast<std::uint16_t>(r.u16(pe + 4));
        const std::uint32_t section_count = r.u16(pe + 6);
        const std::uint32_t optional = pe + 24;
        const std::uint32_t optional_size = r.u16(pe + 20);
        const bool pe32_plus = r.u16(optional) == 0x20B;
        // In PE32+ four stack and heap sizes grow from 4 to 8 bytes, which moves the directories
        // 16 bytes on.
        const std::uint32_t directories = optional + (pe32_plus ? 112 : 96);

        std::vector<Section> sections;
        for (std::uint32_t i = 0; i < section_count; ++i) {
            const std::uint32_t s = optional + optional_size + 40 * i;
            sections.push_back({r.u32(s + 12), std::max(r.u32(s + 8), r.u32(s + 16)), r.u32(s + 20)});
        }
        // With a section at address 0x1000 stored at offset 0x400, address 0x1010 becomes 0x410.
        // The lower bound is tested first so that the difference cannot wrap.
        auto at = [&](std::uint32_t rva) -> std::size_t {
            for (const Section& s : sections)
                if (rva >= s.rva && rva - s.rva < s.size) return s.file_offset + (rva - s.rva);
            throw std::runtime_error("address outside every section");
        };

        const std::uint32_t export_rva = r.u32(directories), export_size = r.u32(directories + 4);
        if (export_rva != 0) {
            const std::size_t dir = at(export_rva);
            image.dll_name = r.text(at(r.u32(dir + 12)));
            image.ordinal_base = r.u32(dir + 16);
            image.function_count = r.u32(dir + 20);
            const std::uint32_t name_count = r.u32(dir + 24);
            const std::uint32_t functions = r.u32(dir + 28), names = r.u32(dir + 32), ordinals = r.u32(dir + 36);
            for (std::uint32_t i = 0; i < name_count; ++i) {
                PeExport e;
                e.name = r.text(at(r.u32(at(names + 4 * i))));
                // The name and ordinal tables run in parallel, but the address table is indexed by
                // the value found in the ordinal table. With base 1, index 4 means ordinal 5 and
                // the address at functions + 16.
                const std::uint32_t index = r.u16(at(ordinals + 2 * i));
                e.ordinal = image.ordinal_base + index;
                e.rva = r.u32(at(functions + 4 * index));
                e.forwarder = e.rva >= export_rva && e.rva < export_rva + export_size;
                image.exports.push_back(e);
            }
        }

        const std::uint32_t import_rva = r.u32(directories + 8);
        if (import_rva != 0) {
            for (std::size_t d = at(import_rva);; d += 20) {
                const std::uint32_t name = r.u32(d + 12);
                // The directory carries no count that is used here; a descriptor with no name ends
                // the list.
                if (name == 0) break;
                image.imports.push_back(r.text(at(name)));
                // Some linkers leave the lookup table's address zero; the address table then holds
                // the same entries in the file.
                const std::uint32_t lookup = r.u32(d) != 0 ? r.u32(d) : r.u32(d + 16);
                const std::uint32_t entry_size = pe32_plus ? 8 : 4;
                for (std::size_t e = at(lookup);; e += entry_size) {
                    const std::uint32_t low = r.u32(e);
                    const std::uint32_t high = pe32_plus ? r.u32(e + 4) : 0;
                    if (low == 0 && high == 0) break;
                    // The top bit of an entry marks an import by ordinal, which has no name to
                    // follow. Otherwise the entry is the address of a 2-byte hint with the name
                    // behind it, hence the + 2.
                    const bool by_ordinal = pe32_plus ? (high & 0x80000000u) != 0 : (low & 0x80000000u) != 0;
                    if (!by_ordinal) image.imported_functions.push_back(r.text(at(low) + 2));
                }
            }
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace fictif::test
