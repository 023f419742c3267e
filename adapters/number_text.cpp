#include "number_text.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace fictif {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, end) starts with `word`, in any case.
bool starts_with_word(const char* p, const char* end, const char* word)
{
    for (; *word; ++word, ++p) {
        if (p == end || lower(*p) != *word) return false;
    }
    return true;
}

// The end of the number strtod reads at p: a mantissa of digits with an
// optional point (at least one digit), then an exponent if one is complete.
// Returns p when there is no number. `hex` reads hex digits and a 'p'
// exponent instead of decimal digits and an 'e' one.
const char* number_end(const char* p, const char* end, bool hex)
{
    const auto mantissa_digit = hex ? is_hex_digit : is_digit;
    const char* q = p;
    bool any_digit = false;
    while (q < end && mantissa_digit(*q)) ++q, any_digit = true;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && mantissa_digit(*q)) ++q, any_digit = true;
    }
    if (!any_digit) return p;
    if (q < end && lower(*q) == (hex ? 'p' : 'e')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && is_digit(*e)) {
            while (e < end && is_digit(*e)) ++e;
            q = e;
        }
    }
    return q;
}

// For a number that std::from_chars found out of range: whether it lies
// above the range (else below it), judged by the position of its first
// significant digit and its exponent. Out-of-range numbers are so far
// beyond 1 either way that this rough measure cannot mistake them.
bool is_overflow(const char* p, const char* end, bool hex)
{
    const auto mantissa_digit = hex ? is_hex_digit : is_digit;
    const long digit_weight = hex ? 4 : 1;  // hex: in bits
    long magnitude = 0;
    bool significant = false, after_point = false;
    for (; p < end && (*p == '.' || mantissa_digit(*p)); ++p) {
        if (*p == '.') {
            after_point = true;
            continue;
        }
        significant = significant || *p != '0';
        if (!after_point && significant) magnitude += digit_weight;
        if (after_point && !significant) magnitude -= digit_weight;
    }
    long exponent = 0;
    if (p < end) {  // the exponent, whole: number_end vouched for it
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; p < end; ++p) {
            if (exponent < 1000000000L) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

bool is_alnum(char c) { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z'); }

// strtoull(text, &end, 0) reading all of [p, end): decimal, octal after a
// leading 0, hexadecimal after 0x; too large a number reads as the largest.
bool whole_unsigned(const char* p, const char* end, std::uint64_t& value)
{
    int base = 10;
    if (end - p >= 3 && p[0] == '0' && lower(p[1]) == 'x' && is_hex_digit(p[2])) {
        base = 16;
        p += 2;
    } else if (p < end && *p == '0') {
        base = 8;
    }
    value = 0;
    bool overflow = false;
    for (; p < end; ++p) {
        const int digit = is_digit(*p) ? *p - '0' : is_hex_digit(*p) ? lower(*p) - 'a' + 10 : 99;
        if (digit >= base) return false;
        const auto b = static_cast<std::uint64_t>(base);
        overflow = overflow || value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / b;
        value = value * b + static_cast<std::uint64_t>(digit);
    }
    if (overflow) value = UINT64_MAX;
    return true;
}

// A quiet NaN, with the payload that "nan(chars)" spells when p points at
// such a "(chars)": the low 51 bits of the number the chars make, as glibc
// reads them. Without a well-formed number the NaN keeps no payload.
double nan_read_at(const char* p, const char* end)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    if (p == end || *p != '(') return nan;
    const char* close = p + 1;
    while (close < end && (is_alnum(*close) || *close == '_')) ++close;
    std::uint64_t number = 0;
    if (close == end || *close != ')' || !whole_unsigned(p + 1, close, number)) return nan;
    const std::uint64_t payload = number & ((std::uint64_t{1} << 51) - 1);
    std::uint64_t bits;
    std::memcpy(&bits, &nan, sizeof bits);
    bits |= payload;
    std::memcpy(&nan, &bits, sizeof nan);
    return nan;
}

// The value of the number [p, end), which number_end delimited exactly.
double number_value(const char* p, const char* end, bool hex)
{
    double value = 0.0;
    const auto format = hex ? std::chars_format::hex : std::chars_format::general;
    const auto result = std::from_chars(p, end, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        return is_overflow(p, end, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

}  // namespace

double parse_number_text(const char* text)
{
    if (!text) return 0.0;
    const char* p = text;
    const char* const end = text + std::strlen(text);
    while (p < end && is_space(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // The subject is delimited here, by strtod's grammar, so that only a
    // well-formed number reaches from_chars, whose own grammar is looser.
    double magnitude;
    if (starts_with_word(p, end, "inf")) {
        magnitude = std::numeric_limits<double>::infinity();  // "infinity" reads the same
    } else if (starts_with_word(p, end, "nan")) {
        magnitude = nan_read_at(p + 3, end);
    } else if (end - p >= 2 && p[0] == '0' && lower(p[1]) == 'x') {
        const char* digits = p + 2;
        const char* number = number_end(digits, end, true);
        // Without hex digits the number is the "0" before the x.
        magnitude = number == digits ? 0.0 : number_value(digits, number, true);
    } else {
        const char* number = number_end(p, end, false);
        if (number == p) return 0.0;  // no number at all: +0.0, whatever sign came first
        magnitude = number_value(p, number, false);
    }
    return negative ? -magnitude : magnitude;
}

void format_fixed6(float value, char (&out)[kFixedTextSize])
{
    const double d = value;  // exact
    if (std::isnan(d)) {
        std::strcpy(out, std::signbit(d) ? "-nan" : "nan");
        return;
    }
    if (std::isinf(d)) {
        std::strcpy(out, d < 0 ? "-inf" : "inf");
        return;
    }
    const auto result = std::to_chars(out, out + kFixedTextSize - 1, d, std::chars_format::fixed, 6);
    *result.ptr = '\0';  // every finite float fits: result.ec cannot be an error
}

}  // namespace fictif
