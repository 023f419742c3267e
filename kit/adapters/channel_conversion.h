// The conversion of a floating argument to a channel number (or a relay
// value): truncation toward zero, with every double that has no int value
// (NaN, or a truncation outside the 32-bit range) mapped to INT_MIN.
#ifndef FICTIF_ADAPTERS_CHANNEL_CONVERSION_H
#define FICTIF_ADAPTERS_CHANNEL_CONVERSION_H

#include <climits>
#include <cstdint>
#include <cstring>


namespace fictif {

// In integer arithmetic, from the double's bits: the conversion instruction
// would raise the inexact flag in the host's MXCSR for every fraction (and
// invalid for a NaN, which a host may have unmasked), and a call must leave
// the host's flags as it found them.
inline int channel_from_double(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
    // Every double of magnitude 2^31 or more (infinities and NaNs included)
    // maps to INT_MIN: the positive ones are out of range, and a negative
    // one truncates to INT_MIN or below. Below 2^31 the truncation is exact
    // and in range.
    if (biased >= 1023 + 31) return INT_MIN;
    if (biased < 1023) return 0;  // below 1 in magnitude
    const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const auto magnitude = static_cast<std::int32_t>(significand >> (52 - (biased - 1023)));  // below 2^31
    return bits >> 63 ? -magnitude : magnitude;
}

}  // namespace fictif

#endif
