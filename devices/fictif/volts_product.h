// An analog input's volts: channel x 3.33 rounded once to the nearest
// double, ties to even, in integer arithmetic. A floating-point product
// would raise the inexact flag in the host's MXCSR on nearly every call,
// and would round as the host's rounding mode says; the integers do
// neither, and cost no more than the product under a guard.
#ifndef FICTIF_DEVICES_FICTIF_VOLTS_PRODUCT_H
#define FICTIF_DEVICES_FICTIF_VOLTS_PRODUCT_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace fictif_device {

// factor x channel for a positive normal `factor` whose product with any
// int stays normal (3.33: at most 7.2e9). Out of line: every flavour of
// the reading calls it, and fictif's driver stays small.
[[gnu::noinline]] inline double rounded_product(double factor, std::int32_t channel)
{
    if (channel == 0) return 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &factor, sizeof bits);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;  // 53 bits
    const int exponent = static_cast<int>(bits >> 52 & 0x7FF) - 1075;                          // factor = m 2^exponent
    const bool negative = channel < 0;
    const std::uint32_t n = negative ? 0u - static_cast<std::uint32_t>(channel) : static_cast<std::uint32_t>(channel);
    // m n, of up to 85 bits: high word `hi` (up to 21 bits) and low `lo`.
    const std::uint64_t low_part = (m & 0xFFFFFFFFu) * n;
    const std::uint64_t high_part = (m >> 32) * n + (low_part >> 32);
    const std::uint64_t lo = high_part << 32 | (low_part & 0xFFFFFFFFu);
    const std::uint64_t hi = high_part >> 32;
    // The shift that leaves 53 bits: the bits above bit 52 of (hi, lo).
    const int length = hi != 0 ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(lo);
    const int shift = length - 53;  // 0 to 32: n is at least 1
    std::uint64_t mantissa, rest, half;
    if (shift == 0) {
        mantissa = lo, rest = 0, half = 1;
    } else {
        mantissa = (lo >> shift) | (shift < 64 ? hi << (64 - shift) : 0);
        rest = lo & ((std::uint64_t{1} << shift) - 1);
        half = std::uint64_t{1} << (shift - 1);
    }
    int scale = exponent + shift;
    if (rest > half || (rest == half && (mantissa & 1) != 0)) {
        if (++mantissa == std::uint64_t{1} << 53) mantissa >>= 1, ++scale;
    }
    const std::uint64_t result = (negative ? std::uint64_t{1} << 63 : 0) |
                                 static_cast<std::uint64_t>(scale + 52 + 1023) << 52 |
                                 (mantissa & ((std::uint64_t{1} << 52) - 1));
    double value;
    std::memcpy(&value, &result, sizeof value);
    return value;
}

}  // namespace fictif_device

#endif
