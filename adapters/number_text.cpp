#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace fictif {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// For a number that std::from_chars found out of range: whether it lies
// above the range (else below it), judged by the position of its first
// significant digit and its exponent. Out-of-range numbers are so far
// beyond 1 either way that this rough measure cannot mistake them.
bool is_overflow(const char* p, const char* end, bool hex)
{
    const auto is_mantissa_digit = hex ? is_hex_digit : is_digit;
    long magnitude = 0;  // digits (hex: bits) before the point, from the first significant one
    bool significant = false, after_point = false;
    for (; p < end; ++p) {
        if (*p == '.') {
            after_point = true;
        } else if (is_mantissa_digit(*p)) {
            significant = significant || *p != '0';
            if (!after_point && significant) magnitude += hex ? 4 : 1;
            if (after_point && !significant) magnitude -= hex ? 4 : 1;
        } else {
            break;
        }
    }
    long exponent = 0;
    if (p < end && (hex ? (*p == 'p' || *p == 'P') : (*p == 'e' || *p == 'E'))) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && is_digit(*p); ++p) {
            if (exponent < 1000000000L) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// Parses the unsigned number at [p, end) into `value`: from_chars in
// `format`, with its out-of-range report turned into the value strtod
// gives. False when there is no number there.
bool parse_unsigned(const char* p, const char* end, std::chars_format format, double& value)
{
    const auto result = std::from_chars(p, end, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        const bool overflow = is_overflow(p, end, format == std::chars_format::hex);
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        return true;
    }
    return result.ec == std::errc();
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
    // from_chars would take a second sign; strtod finds no number there.
    if (p < end && (*p == '+' || *p == '-')) return 0.0;

    double magnitude = 0.0;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char* digits = p + 2;
        const bool has_digits =
            digits < end && (is_hex_digit(*digits) || (*digits == '.' && digits + 1 < end && is_hex_digit(digits[1])));
        if (has_digits && !parse_unsigned(digits, end, std::chars_format::hex, magnitude)) magnitude = 0.0;
        // without hex digits, the number is the "0" before the x
    } else if (!parse_unsigned(p, end, std::chars_format::general, magnitude)) {
        return 0.0;  // no number at all: +0.0, whatever sign came first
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
