// Numbers in a trace line. A double is written under the kit's masked
// floating-point environment, so that a host's unmasked exceptions never
// trap in the trace's arithmetic.
#include "trace_text.h"

#include <cstring>

#include "fp_environment.h"

namespace fictif::kit {

void put_integer(LineText& out, std::int64_t value)
{
    char digits[24];
    std::size_t n = 0;
    // Negated as unsigned, so the lowest int64 value gives 2^63 without signed overflow; its 19
    // digits fit in the array.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The body runs at least once, so zero yields a digit. Digits come lowest first and are put
    // out backwards.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out.put('-');
    while (n > 0) out.put(digits[--n]);
}

void put_micros_as_seconds(LineText& out, std::uint64_t micros)
{
    put_integer(out, static_cast<std::int64_t>(micros / 1000000));
    out.put('.');
    const auto fraction = static_cast<unsigned>(micros % 1000000);
    // Starting from a fixed scale keeps the leading zeros: 1000042 microseconds become 1.000042.
    for (unsigned scale = 100000; scale != 0; scale /= 10) out.put(static_cast<char>('0' + fraction / scale % 10));
}

// Scales the value by tens to a ten-digit integer, then lays out its digits. Ten digits cannot
// tell all doubles apart; put_exact_number is the form that reads back.
void put_number(LineText& out, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    if ((bits >> 52 & 0x7FF) == 0x7FF) {
        out.put((bits & 0xFFFFFFFFFFFFFull) ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf"));
        return;
    }
    if (negative) out.put('-');
    // The shift drops the sign, so both zeros end here. Zero must not reach the scaling below,
    // where multiplying by ten would never bring it to 1e9.
    if ((bits << 1) == 0) {
        out.put('0');
        return;
    }
    const MaskedFloatingEnvironment guard;
    double magnitude = negative ? -value : value;
    // magnitude = mantissa * 10^(exponent - 9), mantissa of 10 digits.
    int exponent = 0;
    while (magnitude >= 1e10) magnitude /= 10, ++exponent;
    while (magnitude < 1e9) magnitude *= 10, --exponent;
    // Adding a half and truncating rounds to nearest. 9999999999.7 becomes 10000000000, eleven
    // digits, which the next line turns into 1000000000 with the exponent one higher.
    auto mantissa = static_cast<std::uint64_t>(magnitude + 0.5);
    if (mantissa >= 10000000000ull) mantissa /= 10, ++exponent;
    // From here it is the decimal exponent of the first digit: 2.5 was scaled to 2500000000 with
    // -9, which gives 0.
    exponent += 9;
    char digits[10];
    for (int i = 9; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    }
    int last = 9;
    while (last > 0 && digits[last] == '0') --last;
    if (exponent >= -4 && exponent < 10) {
        if (exponent < 0) {
            out.put("0.");
            for (int i = -1; i > exponent; --i) out.put('0');
            for (int i = 0; i <= last; ++i) out.put(digits[i]);
        } else {
            // Runs to the exponent, not to last, so a whole number keeps its zeros: 100 has last 0
            // but exponent 2.
            for (int i = 0; i <= exponent; ++i) out.put(i <= 9 ? digits[i] : '0');
            if (last > exponent) {
                out.put('.');
                for (int i = exponent + 1; i <= last; ++i) out.put(digits[i]);
            }
        }
        return;
    }
    out.put(digits[0]);
    if (last > 0) {
        out.put('.');
        for (int i = 1; i <= last; ++i) out.put(digits[i]);
    }
    out.put(exponent < 0 ? "e-" : "e+");
    put_integer(out, exponent < 0 ? -exponent : exponent);
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// (a stray continuation byte; a truncated, overlong or surrogate sequence;
// one beyond U+10FFFF).
std::size_t utf8_length(std::string_view text)
{
    // The text must not be empty, as its first byte is read unchecked.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    std::uint32_t cp, least;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and leads above F4 only code points past
    // U+10FFFF. The least value a length may encode is kept for the check at the end.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1Fu, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0Fu, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07u, least = 0x10000;
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(k) & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 decodes to the
    // surrogate D800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Uppercase digits, unlike those of exact_text.cpp, whose reader accepts lowercase only.
void put_hex_byte(LineText& out, unsigned char c)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    out.put("\\x");
    out.put(kHex[c >> 4]);
    out.put(kHex[c & 15]);
}

}  // namespace

void put_csv_text(LineText& out, std::string_view text, std::size_t limit)
{
    // The cut may split a character; its remaining bytes then fail utf8_length and are written as
    // hex.
    if (text.size() > limit) text = std::string_view(text.data(), limit);
    bool quoted = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (char c : text) quoted = quoted || c == ',' || c == '"';
    if (quoted) out.put('"');
    // The file stays UTF-8 whatever the text holds: a byte that is not part
    // of a well-formed sequence (a Windows-1252 name, an instrument's
    // garbage) is written as \xE9.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // The first of the doubled pair; the ordinary put below writes the second.
        if (c == '"') out.put('"');
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = utf8_length(text.substr(i));
            if (length == 0) {
                put_hex_byte(out, static_cast<unsigned char>(c));
                ++i;
            } else {
                out.put(text.substr(i, length));
                i += length;
            }
            continue;
        }
        // Line breaks become ? too, so a text cannot split its CSV line.
        out.put(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
        ++i;
    }
    if (quoted) out.put('"');
}

void put_escaped_bytes(LineText& out, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as \x5C, so a backslash in the output always begins an escape.
        if (b < 0x20 || b >= 0x7F || c == '\\') put_hex_byte(out, b);
        else out.put(c);
    }
}

}  // namespace fictif::kit
