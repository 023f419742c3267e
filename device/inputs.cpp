// Input readings: fixed functions of the channel number.
#include "fictif.h"

#include <cstdint>

#include "channel_map.h"

using namespace fictif;

namespace {
constexpr int kCountsPerChannel = 3;
constexpr double kVoltsPerChannel = 3.33;  // V
}  // namespace

// Only channels above the last analog input are refused: a negative channel
// reads its (negative) product like any other.
FICTIF_API int FICTIF_STDCALL stdea(int channel)
{
    if (channel >= kAnalogInputCount) return kIntError;
    // 32-bit two's-complement product: wraps instead of overflowing.
    const auto product = static_cast<std::uint32_t>(channel) * kCountsPerChannel;
    return static_cast<std::int32_t>(product);
}

FICTIF_API double FICTIF_STDCALL stdead(int channel)
{
    if (channel >= kAnalogInputCount) return kDoubleError;
    return static_cast<double>(channel) * kVoltsPerChannel;
}

FICTIF_API int FICTIF_STDCALL stdeb(int channel)
{
    if (channel < 0 || channel >= kBinaryInputCount) return kIntError;
    return channel;  // input 0 reads 0, input 1 reads 1
}
