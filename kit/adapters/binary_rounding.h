// The nearest value of a binary floating-point format to m * 2^exponent2,
// ties to even, with integer arithmetic alone: the one rounding shared by
// the hexadecimal reader (to double) and the narrowing to float at the
// edges of its range.
#ifndef FICTIF_ADAPTERS_BINARY_ROUNDING_H
#define FICTIF_ADAPTERS_BINARY_ROUNDING_H

#include <cstdint>

namespace fictif {

// The format's bits, sign left out. `kPrecision` counts the significand's
// bits with the hidden one (53, 24); normal values run from 2^kMinExponent
// to below 2^(kMaxExponent + 1). `sticky` says nonzero bits below m were
// dropped. m is nonzero. Too large a value gives infinity; one below half
// the smallest subnormal gives zero.
template <int kPrecision, int kMinExponent, int kMaxExponent>
std::uint64_t nearest_bits(std::uint64_t m, std::int64_t exponent2, bool sticky)
{
    constexpr std::uint64_t kInfinity = static_cast<std::uint64_t>(2 * kMaxExponent + 1) << (kPrecision - 1);
    const int lz = __builtin_clzll(m);
    m <<= lz;                                    // now m = 1.f * 2^63
    const std::int64_t e = exponent2 + 63 - lz;  // the value is 1.f * 2^e
    if (e > kMaxExponent) return kInfinity;
    // Bits of m below those the format keeps; more for a subnormal.
    const std::int64_t shift = (64 - kPrecision) + (e >= kMinExponent ? 0 : kMinExponent - e);
    if (shift > 64) return 0;
    const std::uint64_t kept = shift == 64 ? 0 : m >> shift;
    const std::uint64_t dropped = shift == 64 ? m : m & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool up = dropped > half || (dropped == half && (sticky || (kept & 1)));
    // For a normal value the hidden bit of `kept` adds one to the exponent
    // field, and a carry out of the significand moves it on by one more, up
    // to the bits of infinity; a subnormal has exponent field 0.
    const std::uint64_t base = e >= kMinExponent ? static_cast<std::uint64_t>(e - kMinExponent) << (kPrecision - 1) : 0;
    return base + kept + (up ? 1 : 0);
}

}  // namespace fictif

#endif
