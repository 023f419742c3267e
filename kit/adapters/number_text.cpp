// Reading numbers the way strtod does, in one pass over a NUL-terminated
// text that stops where the number stops: leading white space, a sign, then
// a decimal number, a hexadecimal one or inf/infinity/nan(chars). Integer
// arithmetic only: a decimal number of at most 19 significant digits and a
// power of ten from 10^-27 to 10^55 is rounded by fast_float's product of
// its digits and exponent, the others by fast_float reading the text. The
// functions kept out of line give their double through a reference, never
// as a return value: on 32-bit x86 that travels on the x87 stack, where
// loading a subnormal raises the denormal flag in the host's status word.
#include "number_text.h"

#include <fast_float.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "binary_rounding.h"
#include "decimal_conversion.h"
#include "fp_environment.h"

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
[[gnu::noinline]] void nan_read_at(const char* p, double& value)
{
    constexpr std::uint64_t kQuietNan = 0x7FF8000000000000;
    value = double_from_bits(kQuietNan);
    if (*p != '(') return;
    const char* close = p + 1;
    while (is_alnum(*close) || *close == '_') ++close;
    std::uint64_t number = 0;
    if (*close != ')' || !whole_unsigned(p + 1, close, number)) return;
    value = double_from_bits(kQuietNan | (number & ((std::uint64_t{1} << 51) - 1)));
}

// The hexadecimal number whose digits start at p (after "0x"): hex digits
// with an optional point, then an optional 'p' exponent. Exact, rounded
// once to nearest. Without any digit the number is the "0" before the x.
[[gnu::noinline]] void hex_number(const char* p, double& value)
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
    value = !any_digit || m == 0 ? 0.0
                                 : double_from_bits(nearest_bits<53, -1022, 1023>(m, exponent2 + optional_exponent(p, 'p'), sticky));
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

// The decimal number [first, last) (digits, point, exponent) off the
// digits' path: fast_float's correctly rounded conversion of the text. For
// the numbers it is given (more than 19 significant digits, or a power of
// ten beyond those of the digits' path) it works in integers too; the
// default environment is there in case it rounds in floating point.
void decimal_text_value(const char* first, const char* last, double& value)
{
    const DefaultFloatingEnvironment environment;
    convert_decimal(first, last, value);
}

// The powers of ten over which fast_float's product of 64-bit digits and a
// power of five is exact or, below 10^0, its 128-bit reciprocal always
// decides the rounding: the product never asks for the digits again.
constexpr std::int64_t kMinDigitsExponent = -27;
constexpr std::int64_t kMaxDigitsExponent = 55;

// m * 10^exponent, m nonzero and below 10^19, correctly rounded to nearest
// in integer arithmetic; [first, last) is its text, read again only for a
// power of ten beyond the product's.
[[gnu::noinline]] void digits_value(std::uint64_t m, std::int64_t exponent, const char* first, const char* last,
                                    double& value)
{
    if (exponent < kMinDigitsExponent || exponent > kMaxDigitsExponent) return decimal_text_value(first, last, value);
    const fast_float::adjusted_mantissa am = fast_float::compute_float<fast_float::binary_format<double>>(exponent, m);
    value = double_from_bits(am.mantissa | static_cast<std::uint64_t>(am.power2) << 52);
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
[[gnu::noinline]] void many_digits_value(const DecimalDigits& d, std::int64_t exponent10, const char* first,
                                         const char* last, double& value)
{
    char low[kBoundDigits + 24], high[kBoundDigits + 24];
    int n = 0;
    std::uint64_t m = 0;
    const char* q = d.significant_integer;
    for (; n < kBoundDigits && q != d.integer_end; ++q) m = m * 10 + decimal_digit(low[n++] = *q);
    std::int64_t exponent;
    if (n == kBoundDigits) {
        exponent = (d.integer_end - q) + exponent10;
    } else {
        for (q = d.counted_fraction; n < kBoundDigits && q != d.fraction_end; ++q) m = m * 10 + decimal_digit(low[n++] = *q);
        exponent = (d.fraction - q) + exponent10;
    }
    if (kMinDigitsExponent <= exponent && exponent < kMaxDigitsExponent) {
        // Both bounds on the digits' path: m + 1 is at most 10^19, which is
        // 10 * (10^18) at the next power when m is nineteen nines.
        constexpr std::uint64_t kNineteenNines = 9999999999999999999u;
        double below, above;
        digits_value(m, exponent, nullptr, nullptr, below);
        if (m == kNineteenNines) digits_value(1000000000000000000u, exponent + 1, nullptr, nullptr, above);
        else digits_value(m + 1, exponent, nullptr, nullptr, above);
        if (std::memcmp(&below, &above, sizeof below) == 0) {
            value = below;
            return;
        }
        return decimal_text_value(first, last, value);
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
    double below, above;
    decimal_text_value(low, exponent_text(exponent, low + kBoundDigits), below);
    decimal_text_value(high, high_end, above);
    if (std::memcmp(&below, &above, sizeof below) == 0) {
        value = below;
        return;
    }
    decimal_text_value(first, last, value);
}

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
        many_digits_value(digits, exponent10, start, p, value);
        return true;
    }
    const std::uint64_t mantissa =
        significant <= 9 ? significant_digits<std::uint32_t>(digits) : significant_digits<std::uint64_t>(digits);
    const std::int64_t exponent = exponent10 - (fraction_end - fraction);
    if (mantissa == 0) {
        value = 0.0;
    } else if (exponent == 0 && mantissa < 0x80000000u) {
        // An integer below 2^31: a conversion that is exact, and that 32-bit
        // x86 does in SSE.
        value = static_cast<double>(static_cast<std::int32_t>(mantissa));
    } else {
        digits_value(mantissa, exponent, start, p, value);
    }
    return true;
}

// The odd powers of five that divide a short number's digits when its
// decimals drop out exactly ("2.5" is 25 / 10, 5 / 2): for each count of
// decimals k, the inverse of 5^k modulo 2^N and the largest quotient by
// 5^k below 2^N, so that m is a multiple of 5^k exactly when m times the
// inverse (the quotient, then) is at most that largest one.
template <class Unsigned, int kCount>
struct FivePowerDivisors {
    Unsigned inverse[kCount];
    Unsigned largest_quotient[kCount];
    constexpr FivePowerDivisors() : inverse(), largest_quotient()
    {
        Unsigned power = 1;
        for (int k = 0; k < kCount; ++k) {
            // Newton's iteration doubles the bits of the inverse that are right.
            Unsigned x = power;  // right in its low 3 bits for an odd number
            for (int i = 0; i < 5; ++i) x = static_cast<Unsigned>(x * static_cast<Unsigned>(2 - power * x));
            inverse[k] = x;
            largest_quotient[k] = static_cast<Unsigned>(~Unsigned{0} / power);
            power = static_cast<Unsigned>(power * 5);
        }
    }
};
constexpr FivePowerDivisors<std::uint64_t, 20> kFivePowers64;  // 5^19 is below 2^64
constexpr FivePowerDivisors<std::uint32_t, 14> kFivePowers32;  // 5^13 is below 2^32

// The powers of ten a double holds exactly.
constexpr int kMaxExactPowerOfTen = 22;
constexpr double kExactPowersOfTen[kMaxExactPowerOfTen + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// 2^-k for the decimals of the exact quotients.
struct InversePowersOfTwo {
    double values[20];
    constexpr InversePowersOfTwo() : values()
    {
        double v = 1.0;
        for (double& value : values) {
            value = v;
            v /= 2;
        }
    }
};
constexpr InversePowersOfTwo kInversePowersOfTwoTable;
constexpr const double (&kInversePowersOfTwo)[20] = kInversePowersOfTwoTable.values;

template <class Unsigned>
constexpr const auto& five_powers()
{
    if constexpr (sizeof(Unsigned) == 4) return kFivePowers32;
    else return kFivePowers64;
}

// Where a short decimal has left the digit loop: too many digits for
// `Unsigned`, or its value.
enum class Short { kTooLong, kNotANumber, kRead };

// The text of most hosts: at most as many digits as `Unsigned` holds
// whatever they are (9 or 19), with or without a point among them, then an
// optional exponent. Read in one pass; kTooLong, having read at most one
// digit more, for more digits, kNotANumber for what the full reading takes.
// 32-bit x86 reads the first nine digits in 32-bit arithmetic.
template <class Unsigned>
Short short_decimal(const char* p, double& magnitude)
{
    constexpr std::ptrdiff_t kMaxDigits = sizeof(Unsigned) == 4 ? 9 : 19;
    const auto& powers = five_powers<Unsigned>();
    const char* q = p;
    Unsigned m = 0;
    const char* limit = p + kMaxDigits + 1;  // a digit there makes too many
    for (unsigned d; q != limit && (d = decimal_digit(*q)) < 10u; ++q) m = static_cast<Unsigned>(m * 10 + d);
    std::int64_t exponent = 0;
    std::ptrdiff_t point = 0;
    if (*q == '.') {
        const char* const fraction = ++q;
        point = 1;
        ++limit;
        for (unsigned d; q != limit && (d = decimal_digit(*q)) < 10u; ++q) m = static_cast<Unsigned>(m * 10 + d);
        exponent = fraction - q;
    }
    const std::ptrdiff_t digits = (q - p) - point;
    if (digits > kMaxDigits || is_digit(*q)) return Short::kTooLong;
    if (digits == 0) return Short::kNotANumber;
    if (q == p + 1 && *p == '0' && is_letter(*q, 'x')) return Short::kNotANumber;  // a hexadecimal number
    const char* end = q;  // apart from q, which then stays in a register
    exponent += optional_exponent(end, 'e');
    if (m == 0) {
        magnitude = 0.0;
    } else if (exponent == 0 && m < 0x80000000u) {
        // An integer below 2^31: an exact conversion, which 32-bit x86
        // does in SSE.
        magnitude = static_cast<double>(static_cast<std::int32_t>(m));
    } else if (const auto k = static_cast<std::uint64_t>(-exponent); k < std::size(powers.inverse) &&
               static_cast<Unsigned>(m * powers.inverse[k]) <= powers.largest_quotient[k] &&
               static_cast<Unsigned>(m * powers.inverse[k]) < 0x80000000u) {
        // m / 10^k = (m / 5^k) / 2^k exactly: the quotient converted, then
        // scaled by 2^-k, a product that is exact (both normal, no bit
        // lost), so that it raises nothing and no rounding mode changes it.
        // It stays in the SSE register, where building the double from its
        // bits would pass through memory on 32-bit x86.
        magnitude = static_cast<double>(static_cast<std::int32_t>(m * powers.inverse[k])) * kInversePowersOfTwo[k];
    } else if (sizeof(Unsigned) == 4 && -kMaxExactPowerOfTen <= exponent && exponent <= kMaxExactPowerOfTen) {
        // 32-bit x86 makes fast_float's 64-bit products out of 32-bit ones:
        // there one rounding of exact operands costs less, even with the
        // default environment it needs.
        const DefaultFloatingEnvironment environment;
        double exact = static_cast<double>(static_cast<std::int32_t>(m));  // below 10^9
        __asm__ volatile("" : "+x"(exact));  // the rounding must stay inside the environment
        exact = exponent < 0 ? exact / kExactPowersOfTen[-exponent] : exact * kExactPowersOfTen[exponent];
        __asm__ volatile("" : "+x"(exact));
        magnitude = exact;
    } else {
        digits_value(m, exponent, p, end, magnitude);
    }
    return Short::kRead;
}

// A short decimal at p, as short_decimal reads it; false for any other text.
bool plain_decimal(const char* p, double& magnitude)
{
#if defined(__i386__)
    const Short read = short_decimal<std::uint32_t>(p, magnitude);
    if (read != Short::kTooLong) return read == Short::kRead;
#endif
    return short_decimal<std::uint64_t>(p, magnitude) == Short::kRead;
}

// The number at p, after the white space and the sign, in `magnitude`;
// false when p holds no number at all. The full grammar, out of line so
// that the plain decimals' path keeps few registers.
[[gnu::noinline]] bool unsigned_number(const char* p, double& magnitude)
{
    if (is_digit(*p) || *p == '.') {
        if (p[0] == '0' && is_letter(p[1], 'x')) {
            hex_number(p + 2, magnitude);
            return true;
        }
        return decimal_number(p, magnitude);
    }
    if (starts_with_word(p, "inf")) {
        magnitude = std::numeric_limits<double>::infinity();  // "infinity" reads the same
        return true;
    }
    if (starts_with_word(p, "nan")) {
        nan_read_at(p + 3, magnitude);
        return true;
    }
    return false;
}

double number_value(const char* text)
{
    if (!text) return 0.0;
    const char* p = text;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    double magnitude;
    // "0x" is no plain decimal: its 'x' ends the digits, and the check that
    // follows them sends it on.
    if (!plain_decimal(p, magnitude) && !unsigned_number(p, magnitude)) {
        return 0.0;  // no number at all: +0.0, whatever sign came first
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

void parse_number_text(const char* text, double& value) { value = number_value(text); }

}  // namespace fictif
