// The conversion of a floating argument to a channel number (or a relay
// value): truncation toward zero, with every double that has no int value
// (NaN, or a truncation outside the 32-bit range) mapped to INT_MIN.
#ifndef FICTIF_ADAPTERS_CHANNEL_CONVERSION_H
#define FICTIF_ADAPTERS_CHANNEL_CONVERSION_H

#include <emmintrin.h>

#include <climits>

namespace fictif {

inline int channel_from_double(double d)
{
    // Classified by its exponent bits, before any floating-point operation:
    // a NaN, signalling or quiet, then raises nothing, so a host that
    // unmasked invalid-operation is not interrupted. Every double of
    // magnitude 2^31 or more (infinities and NaNs included) maps to INT_MIN:
    // the positive ones are out of range, and a negative one truncates to
    // INT_MIN or below. Below 2^31 the truncation is exact and in range.
    // The top 16 bits (sign, exponent, 4 mantissa bits) are read in the SSE
    // register the double is in: a load of half of it from memory would
    // wait for the host's store of the whole to complete.
    const __m128d v = _mm_set_sd(d);
    const int top = _mm_extract_epi16(_mm_castpd_si128(v), 3);
    constexpr int kExponentOf2To31 = (1023 + 31) << 4;
    if ((top & 0x7FF0) >= kExponentOf2To31) return INT_MIN;
    return _mm_cvttsd_si32(v);
}

}  // namespace fictif

#endif
