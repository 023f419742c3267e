// The texts of a trace line: numbers and quoted texts, written with the
// kit's own code (no printf, whose MinGW version would come along, and no
// locale).
#ifndef FICTIF_KIT_TRACE_TRACE_TEXT_H
#define FICTIF_KIT_TRACE_TRACE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fictif::kit {

// A bounded text being written: what does not fit is cut.
struct LineText {
    char* data;
    std::size_t capacity;
    std::size_t size = 0;

    void put(char c)
    {
        if (size + 1 < capacity) data[size++] = c;
    }
    void put(std::string_view text)
    {
        for (char c : text) put(c);
    }
};

void put_integer(LineText& out, std::int64_t value);
// Microseconds as seconds with six decimals: 1766586000.123456.
void put_micros_as_seconds(LineText& out, std::uint64_t micros);
// Up to 10 significant digits, locale-free: 2.5, -0.001, 1.5e+20, nan, inf.
void put_number(LineText& out, double value);
// A text as CSV needs it, at most `limit` bytes of it: quoted when it holds
// a comma, a quote or a space at an end, quotes doubled, control bytes as ?,
// and a byte outside well-formed UTF-8 as \xE9.
void put_csv_text(LineText& out, std::string_view text, std::size_t limit = 160);
// Bytes as a reader can tell them apart: printable ASCII as it is, every
// other byte and the backslash as \xFF ("\x0D\x0A" for "\r\n").
void put_escaped_bytes(LineText& out, std::string_view bytes);

}  // namespace fictif::kit

#endif
