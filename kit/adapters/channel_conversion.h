// The conversion of a floating argument to a channel number (or a relay
// value): truncation toward zero, with every double that has no int value
// (NaN, or a truncation outside the 32-bit range) mapped to INT_MIN.
#ifndef FICTIF_ADAPTERS_CHANNEL_CONVERSION_H
#define FICTIF_ADAPTERS_CHANNEL_CONVERSION_H

#include <emmintrin.h>

#include <climits>

#include "exponent_field.h"

namespace fictif {

inline int channel_from_double(double d)
{
    // Classified by its exponent, before any floating-point operation: a
    // NaN, signalling or quiet, then raises nothing, so a host that unmasked
    // invalid-operation is not interrupted. Every double of magnitude 2^31
    // or more (infinities and NaNs included) maps to INT_MIN: the positive
    // ones are out of range, and a negative one truncates to INT_MIN or
    // below. Below 2^31 the truncation is exact and in range.
    if (exponent_field(d) >= 1023 + 31) return INT_MIN;
    return _mm_cvttsd_si32(_mm_set_sd(d));
}

}  // namespace fictif

#endif
