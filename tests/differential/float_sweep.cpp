// The float sweep's chunks, their texts and digests.
#include "float_sweep.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace fictif::test {

// Turns float bit patterns into exact texts, and folds printed texts into digests kept one per
// line. Digests carry no index, so their order in the file is what ties them to chunks.
float float_from_bits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string exact_text_of(std::uint32_t bits)
{
    const char* sign = bits >> 31 ? "-" : "";
    const std::uint32_t biased = bits >> 23 & 0xFF, fraction = bits & 0x7FFFFF;
    char text[40];
    if (biased == 0xFF) {
        std::snprintf(text, sizeof text, "%s%s", sign, fraction ? "nan" : "inf");
    } else {
        // A normal float regains its implicit leading bit, and 150 is the bias 127 plus 23
        // fraction bits: 0x3F800000 becomes 0x800000p-23, which is 1. Subnormals have no such bit
        // and share exponent -149.
        const std::uint32_t m = biased ? fraction | 0x800000 : fraction;
        const int e = biased ? static_cast<int>(biased) - 150 : -149;
        std::snprintf(text, sizeof text, "%s0x%" PRIX32 "p%d", sign, m, e);
    }
    return text;
}

void TextDigest::add(const char* text)
{
    for (const char* p = text;; ++p) {
        // Hashing the end as a newline keeps "1", "23" apart from "12", "3".
        state_ = (state_ ^ static_cast<unsigned char>(*p ? *p : '\n')) * 0x100000001b3u;
        if (!*p) break;
    }
}

bool write_digests(const std::string& path, const std::vector<std::uint64_t>& digests)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::uint64_t d : digests) {
        char line[24];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", d);
        out << line;
    }
    return static_cast<bool>(out);
}

bool read_digests(const std::string& path, std::vector<std::uint64_t>& digests)
{
    std::ifstream in(path, std::ios::binary);
    digests.clear();
    for (std::string line; std::getline(in, line);) digests.push_back(std::strtoull(line.c_str(), nullptr, 16));
    // A file that cannot be opened yields no lines, so it also returns false.
    return !digests.empty();
}

}  // namespace fictif::test
