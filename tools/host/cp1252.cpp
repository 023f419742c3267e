// Windows-1252 texts as UTF-8, and their width on a terminal.
#include "cp1252.h"

namespace fictif::host {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page is Latin-1.
const char32_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Three bytes are the longest form needed, since no code point from the table or from Latin-1
// passes 0xFFFD. Byte 0x80 maps to 0x20AC, written as E2 82 AC.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string utf8_from_cp1252(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        append_utf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte});
    }
    return out;
}

std::size_t display_width(const std::string& utf8)
{
    std::size_t width = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so E2 82 AC 35 counts as 2.
    for (char ch : utf8) width += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return width;
}

}  // namespace fictif::host
