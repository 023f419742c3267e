// A double result on its way to the host. On 32-bit Windows it travels on
// the x87 stack, and loading a signalling NaN there raises invalid-operation,
// which a Pascal host has unmasked: such a NaN is handed back as the quiet
// NaN the load would have made of it (the same bits the host would see),
// made quiet in an integer register. Elsewhere results travel in SSE
// registers, bit for bit.
#ifndef FICTIF_FRAME_DOUBLE_RESULT_H
#define FICTIF_FRAME_DOUBLE_RESULT_H

#include <cstdint>
#include <cstring>

#include "exponent_field.h"

namespace fictif {

#if defined(__i386__)
[[gnu::noinline, gnu::cold]] inline double quieted(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint64_t kExponent = 0x7FF0000000000000, kQuiet = 0x0008000000000000;
    if ((bits & ~(kExponent | 0x8000000000000000)) != 0) bits |= kQuiet;  // a NaN, not an infinity
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
#endif

inline double double_result(double value)
{
#if defined(__i386__)
    if (exponent_field(value) == 0x7FF) return quieted(value);  // an infinity or a NaN
#endif
    return value;
}

}  // namespace fictif

#endif
