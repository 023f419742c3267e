// The biased exponent of a double (0 to 0x7FF), read in the SSE register the
// double is in: classifying a double this way raises no floating-point
// exception, even for a signalling NaN, and reading half of the double from
// memory instead would wait for the store of the whole to complete.
#ifndef FICTIF_ADAPTERS_EXPONENT_FIELD_H
#define FICTIF_ADAPTERS_EXPONENT_FIELD_H

#include <emmintrin.h>

namespace fictif {

inline int exponent_field(double d)
{
    return (_mm_extract_epi16(_mm_castpd_si128(_mm_set_sd(d)), 3) >> 4) & 0x7FF;
}

}  // namespace fictif

#endif
