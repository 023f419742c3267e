// Output memory: written by the write operations, returned by the read-back
// operations. Process-wide, zero from load, unlocked.
#include "fictif.h"

#include <cstdint>

#include "channel_map.h"

using namespace fictif;

namespace {
constexpr int kAnalogOutput = 0;  // the one analog output

// The int and double writes of the analog output keep separate memories.
std::int32_t memosa;
double memosad;
std::uint8_t memosb[kRelayCount];  // 1 = relay on

bool is_relay(int channel) { return channel >= 0 && channel < kRelayCount; }
}  // namespace

FICTIF_API int FICTIF_STDCALL stdsa(int channel, int value)
{
    if (channel != kAnalogOutput) return kIntError;
    memosa = value;
    return value;
}

FICTIF_API double FICTIF_STDCALL stdsad(int channel, double value)
{
    if (channel != kAnalogOutput) return kDoubleError;
    memosad = value;
    return value;
}

FICTIF_API int FICTIF_STDCALL stdrsa(int channel)
{
    return channel == kAnalogOutput ? memosa : kIntError;
}

FICTIF_API double FICTIF_STDCALL stdrsad(int channel)
{
    return channel == kAnalogOutput ? memosad : kDoubleError;
}

// The relay write has no error value: it returns what it was given.
FICTIF_API int FICTIF_STDCALL stdsb(int channel, int value)
{
    if (is_relay(channel)) memosb[channel] = value != 0 ? 1 : 0;
    return value;
}

FICTIF_API int FICTIF_STDCALL stdrsb(int channel)
{
    return is_relay(channel) ? memosb[channel] : kIntError;
}
