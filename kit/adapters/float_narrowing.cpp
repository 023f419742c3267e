// A double narrowed to the nearest float by integer arithmetic, wherever the
// conversion instruction would round (and so depend on the rounding mode and
// raise inexact), overflow or underflow (which a host may have unmasked),
// and for infinities and NaNs.
#include <cstdint>
#include <cstring>

#include "binary_rounding.h"
#include "number_text.h"

namespace fictif {

float narrowed_by_integers(std::uint64_t bits)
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
        const std::uint64_t m = fraction | std::uint64_t{1} << 52;  // the value is m * 2^(biased - 1075)
        result = static_cast<std::uint32_t>(nearest_bits<24, -126, 127>(m, biased - 1075, false));
    }
    result |= sign;
    float f;
    std::memcpy(&f, &result, sizeof f);
    return f;
}

}  // namespace fictif
