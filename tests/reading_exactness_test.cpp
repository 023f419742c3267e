// The double reading of an analog input is channel x 3.33 rounded once to
// the nearest double, checked against exact integer arithmetic, whatever
// precision the host left the x87 unit in.
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace fictif::test {
namespace {

struct U128 {
    std::uint64_t hi, lo;
};

// a x b exactly, from 32-bit halves (no 128-bit type on every target).
U128 multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

int bit_length(U128 v)
{
    int n = 0;
    for (std::uint64_t w = v.hi; w; w >>= 1) ++n;
    if (n) return n + 64;
    for (std::uint64_t w = v.lo; w; w >>= 1) ++n;
    return n;
}

// Bit `i` of v, and whether any bit below `i` is set.
bool bit(U128 v, int i) { return i >= 64 ? (v.hi >> (i - 64)) & 1 : (v.lo >> i) & 1; }
bool any_below(U128 v, int i)
{
    if (i <= 0) return false;
    if (i >= 64) return v.lo != 0 || (i > 64 && (v.hi & ((std::uint64_t{1} << (i - 64)) - 1)) != 0);
    return (v.lo & ((std::uint64_t{1} << i) - 1)) != 0;
}
std::uint64_t shift_right(U128 v, int s)
{
    if (s == 0) return v.lo;
    if (s >= 64) return v.hi >> (s - 64);
    return (v.lo >> s) | (v.hi << (64 - s));
}

// channel x 3.33 rounded once, to nearest with ties to even.
double exact_reading(int channel)
{
    const double volts = 3.33;  // the double nearest to 3.33, in [2, 4)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(volts, 51));
    const std::uint64_t magnitude = channel < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(channel)
                                                : static_cast<std::uint64_t>(channel);
    const U128 product = multiply(magnitude, mantissa);
    const int shift = bit_length(product) > 53 ? bit_length(product) - 53 : 0;
    std::uint64_t kept = shift_right(product, shift);
    if (shift > 0 && bit(product, shift - 1) && (any_below(product, shift - 1) || (kept & 1))) ++kept;
    const double value = std::ldexp(static_cast<double>(kept), shift - 51);
    return channel < 0 ? -value : value;
}

std::vector<int> channel_spread()
{
    std::vector<int> channels = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2};
    for (int c = -20000; c <= 2; ++c) channels.push_back(c);
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const auto c = static_cast<std::int32_t>(state);
        if (c <= 2) channels.push_back(c);
    }
    for (int e = 3; e < 31; ++e) {
        channels.push_back(-(1 << e));
        channels.push_back(-(1 << e) + 1);
        channels.push_back(-(1 << e) - 1);
    }
    return channels;
}

void expect_exact_readings(const NativeOps& ops)
{
    int mismatches = 0;
    for (int channel : channel_spread()) {
        const double got = ops.ead(channel);
        if (got != exact_reading(channel) && ++mismatches <= 10) {
            ADD_FAILURE() << "channel " << channel << ": got " << std::hexfloat << got << ", exact "
                          << exact_reading(channel);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

class ReadingExactness : public FreshLibrary<> {};

TEST_F(ReadingExactness, ReferenceArithmeticAgreesWithKnownValues)
{
    EXPECT_EQ(exact_reading(1), 3.33);
    EXPECT_EQ(exact_reading(-1), -3.33);
    EXPECT_EQ(exact_reading(INT_MIN), -7151120547.84);
}

TEST_F(ReadingExactness, EveryChannelReadsTheOnceRoundedProduct)
{
    for (Entry entry : entries()) {
        SCOPED_TRACE(entry_label(entry));
        expect_exact_readings(bind_native(library(), entry));
    }
}

#if defined(__i386__)
// A Pascal host typically runs with the x87 unit at 64-bit precision.
TEST_F(ReadingExactness, HostsX87ExtendedPrecisionChangesNothing)
{
    std::uint16_t saved = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t extended = static_cast<std::uint16_t>((saved & ~0x0300u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(extended));
    for (Entry entry : entries()) {
        SCOPED_TRACE(entry_label(entry));
        expect_exact_readings(bind_native(library(), entry));
    }
    std::uint16_t during = 0;
    __asm__ volatile("fnstcw %0" : "=m"(during));
    __asm__ volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(during, extended) << "the library changed the host's x87 control word";
}
#endif

}  // namespace
}  // namespace fictif::test
