// Input readings: fixed functions of the channel number. Inline, so that
// every entry of every flavour reaches them without a second exported call.
#ifndef FICTIF_DEVICE_INPUTS_H
#define FICTIF_DEVICE_INPUTS_H

#include <cstdint>

#include "channel_map.h"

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

inline double ead(int channel)
{
    if (channel >= kAnalogInputCount) return kDoubleError;
    return static_cast<double>(channel) * kVoltsPerChannel;
}

inline int eb(int channel)
{
    if (channel < 0 || channel >= kBinaryInputCount) return kIntError;
    return channel;  // input 0 reads 0, input 1 reads 1
}

}  // namespace fictif::device

#endif
