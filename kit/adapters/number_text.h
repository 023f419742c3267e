// Numbers read from and written to text exactly as the C library's atof
// and "%f" do in the "C" locale, by code that travels inside the library:
// the same answer on every platform, whatever runtime or locale the host has.
#ifndef FICTIF_ADAPTERS_NUMBER_TEXT_H
#define FICTIF_ADAPTERS_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fictif {

// The longest "%f" text of a float, -FLT_MAX, has 47 characters.
constexpr std::size_t kFixedTextSize = 48;

// atof(text): leading white space, a sign, then a decimal number (digits,
// point, exponent), a hexadecimal "0x" number, "inf", "infinity" or "nan"
// (with an optional "(chars)" that, as in glibc, may give the NaN a
// payload), any case. Correctly rounded; out of range gives infinity or
// zero; no number at all gives 0.0. A null text reads as the empty text.
// Reads no further than the number. Integer arithmetic and exact
// conversions only: no floating-point setting matters, and no flag of the
// host's changes. The value
// comes back through memory: a double result would travel on the x87 stack
// on 32-bit x86, and the text path leaves the x87 unit alone.
void parse_number_text(const char* text, double& value);

inline double number_of_text(const char* text)
{
    double value;
    parse_number_text(text, value);
    return value;
}

// (float)value under rounding to nearest: ties to even, infinity from
// 3.4028235677973366e38 up. The conversion instruction does it only where
// it is exact (a normal float, no bit dropped): then it raises nothing and
// no rounding mode changes it. Elsewhere integer arithmetic does, raising
// nothing either.
float narrowed_by_integers(std::uint64_t bits);

inline float narrowed_to_float(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<unsigned>(bits >> 52 & 0x7FF);
    constexpr std::uint64_t kDroppedBits = (std::uint64_t{1} << 29) - 1;  // the 52 - 23 bits a float has no room for
    if (biased - (1023 - 126) <= 252u && (bits & kDroppedBits) == 0) return static_cast<float>(value);
    return narrowed_by_integers(bits);
}

// sprintf(out, "%f", value): fixed notation with six decimals, correctly
// rounded, ties to even; "inf", "-inf", "nan", "-nan" for the special
// values. Integer arithmetic only: no floating-point setting matters.
void format_fixed6(float value, char (&out)[kFixedTextSize]);

}  // namespace fictif

#endif
