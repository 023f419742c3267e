// A double narrowed to the nearest float at the edges of the float range
// (where the conversion instruction would raise overflow or underflow, which
// a host may have unmasked) and for infinities and NaNs: integer arithmetic.
#include <cstdint>
#include <cstring>

#include "number_text.h"

namespace fictif {

float narrowed_at_the_edges(std::uint64_t bits)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63) << 31;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint32_t result;
    if (biased == 0x7FF) {
        // Infinity, or a NaN made quiet keeping the top of its payload, as
        // the conversion instruction does.
        result = fraction ? 0x7FC00000u | static_cast<std::uint32_t>(fraction >> 29) : 0x7F800000u;
    } else if (biased == 0) {
        result = 0;  // zero, or a double subnormal: far below half the smallest float
    } else {
        const int e = biased - 1023;  // value = m * 2^(e - 52)
        const std::uint64_t m = fraction | std::uint64_t{1} << 52;
        if (e > 127) {
            result = 0x7F800000u;
        } else {
            // Bits of m below the 24 a float keeps; more for a subnormal.
            const int shift = e >= -126 ? 29 : 29 + (-126 - e);
            if (shift >= 64) {
                result = 0;
            } else {
                const std::uint64_t kept = m >> shift;
                const std::uint64_t dropped = m & ((std::uint64_t{1} << shift) - 1);
                const std::uint64_t half = std::uint64_t{1} << (shift - 1);
                const bool up = dropped > half || (dropped == half && (kept & 1));
                // For a normal float the hidden bit adds one to the exponent
                // field; a carry out of the mantissa moves it on, up to the
                // bits of infinity.
                const std::uint64_t base = e >= -126 ? static_cast<std::uint64_t>(e + 126) << 23 : 0;
                result = static_cast<std::uint32_t>(base + kept + (up ? 1 : 0));
            }
        }
    }
    result |= sign;
    float f;
    std::memcpy(&f, &result, sizeof f);
    return f;
}

}  // namespace fictif
