// The kit's conversion of a run-time device's UTF-8 texts to Windows-1252,
// tried on every code point, then on malformed sequences.
#include <gtest/gtest.h>

#include <string>

#include "runtime_channels.h"

namespace {

using fictif::kit::cp1252_from_utf8;

// The characters of bytes 0x80..0x9F that the code page defines; 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D define none.
struct HighByte {
    unsigned char byte;
    char32_t cp;
};
constexpr HighByte kHighBytes[] = {
    {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
    {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
    {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
    {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

std::string utf8_of(char32_t cp)
{
    std::string s;
    const auto put = [&](unsigned v) { s += static_cast<char>(v); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6)), put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18)), put(0x80 | ((cp >> 12) & 0x3F)), put(0x80 | ((cp >> 6) & 0x3F)),
            put(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string expected_byte(char32_t cp)
{
    if (cp == 0) return "?";  // a name ends at NUL: it cannot hold one
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return std::string(1, static_cast<char>(cp));
    for (const HighByte& h : kHighBytes) {
        if (h.cp == cp) return std::string(1, static_cast<char>(h.byte));
    }
    return "?";
}

TEST(Cp1252Conversion, EveryCodePointBecomesItsByteOrAQuestionMark)
{
    int mismatches = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // no UTF-8 form
        // Between two plain characters, which must come through unchanged.
        std::string text = "a", expected = "a";
        text.append(utf8_of(cp)).push_back('z');
        expected.append(expected_byte(cp)).push_back('z');
        const std::string got = cp1252_from_utf8(text);
        if (got != expected && ++mismatches <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " gave " << testing::PrintToString(got);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Cp1252Conversion, EachMalformedByteBecomesOneQuestionMark)
{
    // (UTF-8 bytes, Windows-1252)
    const std::pair<const char*, const char*> cases[] = {
        {"\x80", "?"},                   // a continuation byte alone
        {"\xC3", "?"},                   // cut short at the end
        {"\xC3" "A", "?A"},              // cut short by a plain character
        {"\xE2\x82", "??"},              // cut short: each byte is one
        {"\xC0\xAF", "??"},              // overlong "/"
        {"\xE0\x80\xAF", "???"},         // overlong, three bytes
        {"\xED\xA0\x80", "???"},         // a surrogate
        {"\xF4\x90\x80\x80", "????"},    // beyond U+10FFFF
        {"\xF5\x80", "??"},              // no lead byte starts so high
        {"\xFF" "caf\xC3\xA9", "?caf\xE9"},  // what follows a bad byte is read afresh
        {"", ""},
    };
    for (const auto& [utf8, cp1252] : cases) {
        EXPECT_EQ(cp1252_from_utf8(utf8), cp1252) << testing::PrintToString(std::string(utf8));
    }
}

}  // namespace

// A file saved in Windows-1252, read as UTF-8: every byte becomes its
// character and comes back through cp1252_from_utf8 as the same byte, but
// the five the code page leaves undefined, which become U+FFFD and then "?".
TEST(Cp1252Conversion, EveryByteOfAWindows1252TextReadsAsUtf8)
{
    using fictif::kit::is_utf8;
    using fictif::kit::utf8_from_cp1252;
    for (int byte = 1; byte < 256; ++byte) {
        const std::string text{'a', static_cast<char>(byte), 'z'};
        const std::string utf8 = utf8_from_cp1252(text);
        EXPECT_TRUE(is_utf8(utf8)) << byte;
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        std::string expected = "a";
        expected.append(undefined ? std::string("\xEF\xBF\xBD") : utf8_of(byte >= 0x80 && byte < 0xA0 ? [&] {
            for (const HighByte& h : kHighBytes) {
                if (h.byte == byte) return h.cp;
            }
            return char32_t{0};
        }() : static_cast<char32_t>(byte)));
        expected.push_back('z');
        EXPECT_EQ(utf8, expected) << byte;
        EXPECT_EQ(cp1252_from_utf8(utf8), undefined ? std::string("a?z") : text) << byte;
    }
    EXPECT_TRUE(is_utf8("caf\xC3\xA9"));
    EXPECT_FALSE(is_utf8("caf\xE9"));
    EXPECT_FALSE(is_utf8("\xC3"));
}
