// The bits of a double, for comparisons that must see -0.0 and NaN payloads,
// and the double of given bits.
#ifndef FICTIF_TESTS_BITS_H
#define FICTIF_TESTS_BITS_H

#include <cstdint>
#include <cstring>

namespace fictif::test {

inline std::uint64_t bits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// The double whose bits are `b`.
inline double from_bits(std::uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

}  // namespace fictif::test

#endif
