// Reading numbers the way strtod does, in one pass over a NUL-terminated
// text that stops where the number stops: leading white space, a sign, then
// a decimal number (exact operands rounded once, or else fast_float's
// correctly rounded conversion), a hexadecimal one (read exactly here), or
// inf/infinity/nan(chars).
#include "number_text.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "binary_rounding.h"
#include "decimal_conversion.h"

namespace fictif {
namespace {

bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5u; }
// The value of a decimal digit, or 10 and above for any other character.
unsigned decimal_digit(char c) { return static_cast<unsigned char>(c - '0'); }
bool is_digit(char c) { return decimal_digit(c) < 10u; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether c is the lowercase `letter` in either case.
bool is_letter(char c, char letter) { return (c | 0x20) == letter; }
// The value of a hexadecimal digit, or 16 and above for any other character.
unsigned hex_digit(char c)
{
    if (is_digit(c)) return decimal_digit(c);
    const unsigned letter = static_cast<unsigned char>(lower(c) - 'a');
    return letter < 6u ? letter + 10u : 16u;
}
bool is_alnum(char c) { return is_digit(c) || static_cast<unsigned char>(lower(c) - 'a') < 26u; }

// Whether p starts with `word`, in any case. The NUL ends a text before any
// word does, so nothing past it is read.
bool starts_with_word(const char* p, const char* word)
{
    for (; *word; ++word, ++p) {
        if (lower(*p) != *word) return false;
    }
    return true;
}

// The digits of an exponent, from p (which holds a digit), saturated well
// beyond any exponent that still changes the result. Advances p past them.
std::int64_t exponent_digits(const char*& p)
{
    std::int64_t value = 0;
    for (; is_digit(*p); ++p) {
        if (value < 100000000) value = value * 10 + decimal_digit(*p);
    }
    return value;
}

// An optional exponent at p: a marker, a sign and at least one digit; an
// incomplete one is not part of the number. Advances p past a complete one.
std::int64_t optional_exponent(const char*& p, char marker)
{
    if (!is_letter(*p, marker)) return 0;
    const char* q = p + 1;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!is_digit(*q)) return 0;
    const std::int64_t value = exponent_digits(q);
    p = q;
    return negative ? -value : value;
}

// strtoull(text, &end, 0) reading all of [p, end): decimal, octal after a
// leading 0, hexadecimal after 0x; too large a number reads as the largest.
bool whole_unsigned(const char* p, const char* end, std::uint64_t& value)
{
    std::uint64_t base = 10;
    if (end - p >= 3 && p[0] == '0' && lower(p[1]) == 'x' && hex_digit(p[2]) < 16u) {
        base = 16;
        p += 2;
    } else if (p < end && *p == '0') {
        base = 8;
    }
    value = 0;
    bool overflow = false;
    for (; p < end; ++p) {
        const std::uint64_t digit = hex_digit(*p);
        if (digit >= base) return false;
        overflow = overflow || value > (UINT64_MAX - digit) / base;
        value = value * base + digit;
    }
    if (overflow) value = UINT64_MAX;
    return true;
}

double double_from_bits(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A quiet NaN, with the payload that "nan(chars)" spells when p points at
// such a "(chars)": the low 51 bits of the number the chars make, as glibc
// reads them. Without a well-formed number the NaN keeps no payload.
[[gnu::noinline]] double nan_read_at(const char* p)
{
    constexpr std::uint64_t kQuietNan = 0x7FF8000000000000;
    if (*p != '(') return double_from_bits(kQuietNan);
    const char* close = p + 1;
    while (is_alnum(*close) || *close == '_') ++close;
    std::uint64_t number = 0;
    if (*close != ')' || !whole_unsigned(p + 1, close, number)) return double_from_bits(kQuietNan);
    return double_from_bits(kQuietNan | (number & ((std::uint64_t{1} << 51) - 1)));
}

// The hexadecimal number whose digits start at p (after "0x"): hex digits
// with an optional point, then an optional 'p' exponent. Exact, rounded
// once to nearest. Without any digit the number is the "0" before the x.
[[gnu::noinline]] double hex_number(const char* p)
{
    std::uint64_t m = 0;
    std::int64_t exponent2 = 0;
    bool sticky = false, any_digit = false;
    const auto take = [&](unsigned digit, bool after_point) {
        any_digit = true;
        if (m >> 60 == 0) {  // room for four more bits
            m = m * 16 + digit;
            if (after_point) exponent2 -= 4;
        } else {
            sticky = sticky || digit != 0;
            if (!after_point) exponent2 += 4;
        }
    };
    for (; hex_digit(*p) < 16u; ++p) take(hex_digit(*p), false);
    if (*p == '.') {
        for (++p; hex_digit(*p) < 16u; ++p) take(hex_digit(*p), true);
    }
    if (!any_digit || m == 0) return 0.0;
    return double_from_bits(nearest_bits<53, -1022, 1023>(m, exponent2 + optional_exponent(p, 'p'), sticky));
}

// Where a decimal number's digits lie, as one pass over them found.
struct DecimalDigits {
    const char* significant_integer;  // first integer digit after the leading zeros
    const char* integer_end;
    const char* fraction;          // first digit after the point, or null without a point
    const char* counted_fraction;  // the fraction's first digit that counts
    const char* fraction_end;
};

// The number that the significant digits make, integer and fraction digits
// together, in an unsigned type wide enough for them.
template <class Unsigned>
Unsigned significant_digits(const DecimalDigits& d)
{
    Unsigned m = 0;
    for (const char* q = d.significant_integer; q != d.integer_end; ++q) m = m * 10 + decimal_digit(*q);
    for (const char* q = d.counted_fraction; q != d.fraction_end; ++q) m = m * 10 + decimal_digit(*q);
    return m;
}

// The decimal number [first, last) (digits, point, exponent) outside the
// fast path: fast_float's correctly rounded conversion.
double decimal_text_value(const char* first, const char* last)
{
    double value;
    convert_decimal(first, last, value);
    return value;
}

// "e<exponent>" at p; returns the end. At most 21 characters.
char* exponent_text(std::int64_t exponent, char* p)
{
    *p++ = 'e';
    if (exponent < 0) *p++ = '-';
    std::uint64_t magnitude = exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
    char digits[20];
    char* q = digits;
    do *q++ = static_cast<char>('0' + magnitude % 10); while (magnitude /= 10);
    while (q != digits) *p++ = *--q;
    return p;
}

constexpr int kBoundDigits = 19;

// A number with more than 19 significant digits, [first, last): its first
// 19 digits m, at the power of ten k, bound it, m·10^k <= x < (m+1)·10^k.
// When both bounds round to the same double, x does too, whatever digits
// follow; only otherwise are all the digits read again.
[[gnu::noinline]] double many_digits_value(const DecimalDigits& d, std::int64_t exponent10, const char* first,
                                           const char* last)
{
    char low[kBoundDigits + 24], high[kBoundDigits + 24];
    int n = 0;
    const char* q = d.significant_integer;
    while (n < kBoundDigits && q != d.integer_end) low[n++] = *q++;
    std::int64_t exponent;
    if (n == kBoundDigits) {
        exponent = (d.integer_end - q) + exponent10;
    } else {
        for (q = d.counted_fraction; n < kBoundDigits && q != d.fraction_end;) low[n++] = *q++;
        exponent = (d.fraction - q) + exponent10;
    }
    // m + 1: the trailing nines carry; nineteen nines make 10^19, "1" at the next power.
    std::memcpy(high, low, kBoundDigits);
    int i = kBoundDigits - 1;
    for (; i >= 0 && high[i] == '9'; --i) high[i] = '0';
    const char* high_end;
    if (i >= 0) {
        ++high[i];
        high_end = exponent_text(exponent, high + kBoundDigits);
    } else {
        high[0] = '1';
        high_end = exponent_text(exponent + kBoundDigits, high + 1);
    }
    const double below = decimal_text_value(low, exponent_text(exponent, low + kBoundDigits));
    const double above = decimal_text_value(high, high_end);
    if (std::memcmp(&below, &above, sizeof below) == 0) return below;
    return decimal_text_value(first, last);
}

// Clinger's fast path: a mantissa of at most 53 bits and a power of ten
// that a double holds exactly.
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
constexpr int kMaxExactPowerOfTen = 22;
constexpr double kExactPowersOfTen[kMaxExactPowerOfTen + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// The decimal number at p by strtod's grammar, in `value`; false when p
// holds no number. Digits are read once, leading zeros skipped as they are
// met; only the first 19 significant ones are looked at again.
bool decimal_number(const char* p, double& value)
{
    const char* const start = p;
    while (*p == '0') ++p;
    const char* const significant_integer = p;
    while (is_digit(*p)) ++p;
    const char* const integer_end = p;
    const char* fraction = nullptr;
    const char* counted_fraction = nullptr;
    const char* fraction_end = nullptr;
    if (*p == '.') {
        fraction = ++p;
        if (significant_integer == integer_end) {
            while (*p == '0') ++p;  // leading zeros of the fraction count only after an integer digit
        }
        counted_fraction = p;
        while (is_digit(*p)) ++p;
        fraction_end = p;
        if (significant_integer != integer_end) counted_fraction = fraction;
    }
    if (integer_end == start && fraction_end == fraction) return false;
    const std::int64_t exponent10 = optional_exponent(p, 'e');

    const DecimalDigits digits{significant_integer, integer_end, fraction, counted_fraction, fraction_end};
    const std::int64_t significant = (integer_end - significant_integer) + (fraction_end - counted_fraction);
    if (significant > 19) {
        value = many_digits_value(digits, exponent10, start, p);
        return true;
    }
    std::uint64_t mantissa;
    double exact_mantissa;
    if (significant <= 9) {
        // Below 10^9: 32-bit work, and an exact conversion that 32-bit x86
        // does in SSE.
        const auto m = significant_digits<std::uint32_t>(digits);
        mantissa = m;
        exact_mantissa = static_cast<double>(static_cast<std::int32_t>(m));
    } else {
        mantissa = significant_digits<std::uint64_t>(digits);
        // Exact for the fast path's mantissas, which are at most 2^53.
        const bool exact = mantissa != 0 && mantissa <= kMaxExactMantissa;
        exact_mantissa = exact ? double_from_bits(nearest_bits<53, -1022, 1023>(mantissa, 0, false)) : 0.0;
    }
    const std::int64_t exponent = exponent10 - (fraction_end - fraction);

    // Exact operands, one rounding. It needs rounding to nearest, which the
    // text flavour's DefaultFloatingEnvironment provides.
    if (-kMaxExactPowerOfTen <= exponent && exponent <= kMaxExactPowerOfTen && mantissa <= kMaxExactMantissa) {
        value = exponent < 0 ? exact_mantissa / kExactPowersOfTen[-exponent] : exact_mantissa * kExactPowersOfTen[exponent];
        return true;
    }
    value = decimal_text_value(start, p);
    return true;
}

double number_value(const char* text)
{
    if (!text) return 0.0;
    const char* p = text;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    double magnitude;
    if (is_digit(*p) || *p == '.') {
        if (p[0] == '0' && is_letter(p[1], 'x')) {
            magnitude = hex_number(p + 2);
        } else if (!decimal_number(p, magnitude)) {
            return 0.0;  // no number at all: +0.0, whatever sign came first
        }
    } else if (starts_with_word(p, "inf")) {
        magnitude = std::numeric_limits<double>::infinity();  // "infinity" reads the same
    } else if (starts_with_word(p, "nan")) {
        magnitude = nan_read_at(p + 3);
    } else {
        return 0.0;
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

void parse_number_text(const char* text, double& value) { value = number_value(text); }

}  // namespace fictif
