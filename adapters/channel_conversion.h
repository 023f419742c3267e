// The conversion of a floating argument to a channel number (or a relay
// value): truncation toward zero, with every double that has no int value
// (NaN, or a truncation outside the 32-bit range) mapped to INT_MIN.
#ifndef FICTIF_ADAPTERS_CHANNEL_CONVERSION_H
#define FICTIF_ADAPTERS_CHANNEL_CONVERSION_H

#include <climits>
#include <cstdint>
#include <cstring>

namespace fictif {

inline int channel_from_double(double d)
{
    // Classified by its exponent bits, before any floating-point operation:
    // a NaN, signalling or quiet, then raises nothing, so a host that
    // unmasked invalid-operation is not interrupted. Every double of
    // magnitude 2^31 or more (infinities and NaNs included) maps to INT_MIN:
    // the positive ones are out of range, and a negative one truncates to
    // INT_MIN or below. Below 2^31 the truncation is exact and in range.
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    constexpr std::uint64_t kBiasedExponentOf2To31 = 1023 + 31;
    if ((bits >> 52 & 0x7FF) >= kBiasedExponentOf2To31) return INT_MIN;
    return static_cast<int>(d);
}

}  // namespace fictif

#endif
