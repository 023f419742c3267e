/*
 * Formats doubles, call results and JSON strings as text. format_value sends double results
 * through format_double and keeps distinct marks for no result ("-") and a null text ("(null)").
 */
#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cp1252.h"

namespace fictif::probe {

std::string format_double(double d)
{
    if (std::isnan(d)) return std::signbit(d) ? "-nan" : "nan";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
    return std::string(buffer, end);
}

// Rounds to float before printing six decimals, so 3.33 gives "3.330000" and digits beyond float
// precision are lost. NaN and infinity are handled after the narrowing, since a double such as
// 1e39 becomes infinite by it.
std::string format_fixed6(double d)
{
    const float f = static_cast<float>(d);
    if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

std::string format_value(const std::optional<host::Value>& v, bool raw, bool quote_texts)
{
    if (!v) return "-";
    switch (v->kind) {
    case host::catalogue::Kind::Int: return std::to_string(v->i);
    case host::catalogue::Kind::Double: return format_double(v->d);
    case host::catalogue::Kind::Text:
    case host::catalogue::Kind::Name: {
        if (!v->text) return "(null)";
        const std::string text = raw ? std::string(v->text) : host::utf8_from_cp1252(v->text);
        return quote_texts ? "\"" + text + "\"" : text;
    }
    }
    return "?";
}

std::string json_string(const std::string& utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could compare below 0x20 and be
        // escaped one by one.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace fictif::probe
