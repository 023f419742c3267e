// Output memory: written by the write operations, returned by the read-back
// operations. Process-wide, zero from load, unlocked. Inline, so that every
// entry of every flavour reaches it without a second exported call.
#ifndef FICTIF_DEVICE_OUTPUTS_H
#define FICTIF_DEVICE_OUTPUTS_H

#include <cstdint>

#include "channel_map.h"

namespace fictif::device {

inline constexpr int kAnalogOutput = 0;  // the one analog output

// The int and double writes of the analog output keep separate memories.
inline std::int32_t memosa;
inline double memosad;
inline std::uint8_t memosb[kRelayCount];  // 1 = relay on

inline bool is_relay(int channel) { return channel >= 0 && channel < kRelayCount; }

inline int sa(int channel, int value)
{
    if (channel != kAnalogOutput) return kIntError;
    memosa = value;
    return value;
}

inline double sad(int channel, double value)
{
    if (channel != kAnalogOutput) return kDoubleError;
    memosad = value;
    return value;
}

inline int rsa(int channel) { return channel == kAnalogOutput ? memosa : kIntError; }

inline double rsad(int channel) { return channel == kAnalogOutput ? memosad : kDoubleError; }

// The relay write has no error value: it returns what it was given.
inline int sb(int channel, int value)
{
    if (is_relay(channel)) memosb[channel] = value != 0 ? 1 : 0;
    return value;
}

inline int rsb(int channel) { return is_relay(channel) ? memosb[channel] : kIntError; }

}  // namespace fictif::device

#endif
