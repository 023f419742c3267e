// Input readings: fixed functions of the channel number. Inline, so that
// every entry of every flavour reaches them without a second exported call.
#ifndef FICTIF_DEVICE_INPUTS_H
#define FICTIF_DEVICE_INPUTS_H

#include <cstdint>

#include "channel_map.h"
#include "fp_environment.h"

namespace fictif::device {

inline constexpr int kCountsPerChannel = 3;
inline constexpr double kVoltsPerChannel = 3.33;  // V

// Only channels above the last analog input are refused: a negative channel
// reads its (negative) product like any other.
inline int ea(int channel)
{
    if (channel >= kAnalogInputCount) return kIntError;
    // 32-bit two's-complement product: wraps instead of overflowing.
    const auto product = static_cast<std::uint32_t>(channel) * kCountsPerChannel;
    return static_cast<std::int32_t>(product);
}

// channel * 3.33 rounded to nearest when the host left SSE rounding another
// way: the product is made under the floating-point guard the text flavour
// uses, which puts the host's MXCSR back.
[[gnu::noinline, gnu::cold]] inline double volts_rounded_to_nearest(int channel)
{
    const DefaultFloatingEnvironment environment;
    double volts = static_cast<double>(channel);
    __asm__ volatile("" : "+x"(volts));  // the product must stay inside the guard
    volts *= kVoltsPerChannel;
    __asm__ volatile("" : "+x"(volts));
    return volts;
}

// Whether SSE arithmetic rounds to nearest: only then do 1 + tiny and
// 1 - tiny both round to 1. Two additions cost less than reading MXCSR.
inline bool rounds_to_nearest()
{
    static volatile double tiny = 2.2250738585072014e-308;  // the smallest normal double
    const double t = tiny;
    return 1.0 + t == 1.0 - t;
}

// The reading is the product rounded once to nearest, whatever rounding the
// host chose.
inline double ead(int channel)
{
    if (channel >= kAnalogInputCount) return kDoubleError;
    if (!rounds_to_nearest()) return volts_rounded_to_nearest(channel);
    return static_cast<double>(channel) * kVoltsPerChannel;
}

inline int eb(int channel)
{
    if (channel < 0 || channel >= kBinaryInputCount) return kIntError;
    return channel;  // input 0 reads 0, input 1 reads 1
}

}  // namespace fictif::device

#endif
