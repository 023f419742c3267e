// Output memory: written by the write operations, returned by the read-back
// operations. Process-wide, zero from load, and unlocked: each memory is an
// atomic with relaxed order, which on x86 is the plain load or store (no
// lock, no fence), so that hosts calling from several threads at once read
// one of the values written and never a torn one. Inline, so that every
// entry of every flavour reaches it without a second exported call.
#ifndef FICTIF_DEVICE_OUTPUTS_H
#define FICTIF_DEVICE_OUTPUTS_H

#include <atomic>
#include <cstdint>

#include "channel_map.h"

namespace fictif::device {

inline constexpr int kAnalogOutput = 0;  // the one analog output

// The int and double writes of the analog output keep separate memories.
inline std::atomic<std::int32_t> memosa;
inline std::atomic<double> memosad;
inline std::atomic<std::uint8_t> memosb[kRelayCount];  // 1 = relay on
static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<std::uint8_t>::is_always_lock_free,
              "the output memories must be plain loads and stores on every target");
constexpr auto kRelaxed = std::memory_order_relaxed;

inline bool is_relay(int channel) { return channel >= 0 && channel < kRelayCount; }

inline int sa(int channel, int value)
{
    if (channel != kAnalogOutput) return kIntError;
    memosa.store(value, kRelaxed);
    return value;
}

inline double sad(int channel, double value)
{
    if (channel != kAnalogOutput) return kDoubleError;
    memosad.store(value, kRelaxed);
    return value;
}

inline int rsa(int channel) { return channel == kAnalogOutput ? memosa.load(kRelaxed) : kIntError; }

inline double rsad(int channel) { return channel == kAnalogOutput ? memosad.load(kRelaxed) : kDoubleError; }

// The relay write has no error value: it returns what it was given.
inline int sb(int channel, int value)
{
    if (is_relay(channel)) memosb[channel].store(value != 0 ? 1 : 0, kRelaxed);
    return value;
}

inline int rsb(int channel) { return is_relay(channel) ? memosb[channel].load(kRelaxed) : kIntError; }

}  // namespace fictif::device

#endif
