// Windows-1252, the interface's code page: the code points of its bytes
// 0x80 to 0x9F (0 where it defines none: 0x81, 0x8D, 0x8F, 0x90, 0x9D);
// every other byte is the Latin-1 code point of its value.
#ifndef FICTIF_KIT_CP1252_TABLE_H
#define FICTIF_KIT_CP1252_TABLE_H

namespace fictif::kit {

inline constexpr char32_t kCp1252HighBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code point of a byte of the code page, 0 for one it does not define.
constexpr char32_t cp1252_code_point(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252HighBytes[byte - 0x80] : byte;
}

// The byte of a code point, or 0 if the code page has none for it (or it is 0).
constexpr unsigned char cp1252_byte_of(char32_t cp)
{
    if ((cp >= 1 && cp < 0x80) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252HighBytes[i] != 0 && kCp1252HighBytes[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

}  // namespace fictif::kit

#endif
