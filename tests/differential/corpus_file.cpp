// Reading and writing the differential corpus's lines.
#include "corpus_file.h"

#include <cstdio>
#include <sstream>

namespace fictif::test {
namespace {

// Writes a corpus case as one tab-separated line and reads it back, with the text's bytes and the
// parsed double's bits in hex. Only lower-case digits are accepted, which are all the writer
// emits.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string format_case(const CorpusCase& c)
{
    static const char digits[] = "0123456789abcdef";
    std::string line;
    for (char ch : c.text) {
        // Without the unsigned cast, bytes from 0x80 up could give negative indices where char is
        // signed.
        const auto b = static_cast<unsigned char>(ch);
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    char bits[24];
    std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(c.parsed_bits));
    return line + "\t" + bits + "\t" + c.value_text + "\t" + c.relay_text;
}

// Fields are filled as they are read, so after false c may hold part of the line.
bool parse_case(const std::string& line, CorpusCase& c)
{
    std::istringstream fields(line);
    std::string hex, bits;
    if (!std::getline(fields, hex, '\t') || !std::getline(fields, bits, '\t') ||
        !std::getline(fields, c.value_text, '\t') || !std::getline(fields, c.relay_text) || hex.size() % 2 ||
        bits.size() != 16) {
        return false;
    }
    c.text.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_value(hex[i]), lo = hex_value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c.text += static_cast<char>(hi * 16 + lo);
    }
    c.parsed_bits = 0;
    for (char ch : bits) {
        const int v = hex_value(ch);
        if (v < 0) return false;
        // Sixteen digits of four bits fill the 64 exactly, so nothing is shifted out.
        c.parsed_bits = c.parsed_bits * 16 + static_cast<std::uint64_t>(v);
    }
    return true;
}

}  // namespace fictif::test
