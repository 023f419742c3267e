// The conversion of a floating argument to a channel number (or a relay
// value): truncation toward zero, with every double that has no int value
// (NaN, or a truncation outside the 32-bit range) mapped to INT_MIN.
#ifndef FICTIF_ADAPTERS_CHANNEL_CONVERSION_H
#define FICTIF_ADAPTERS_CHANNEL_CONVERSION_H

#include <climits>
#include <cmath>

namespace fictif {

inline int channel_from_double(double d)
{
    // Quiet comparisons: a NaN fails both without raising invalid-operation,
    // so a host that unmasked that exception is not interrupted.
    // Truncation stays in range exactly for -2^31 - 1 < d < 2^31.
    if (std::isgreater(d, -2147483649.0) && std::isless(d, 2147483648.0)) return static_cast<int>(d);
    return INT_MIN;
}

}  // namespace fictif

#endif
