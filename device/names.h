// Channel names and device texts. Inline, so that every entry of every
// flavour reaches them directly.
#ifndef FICTIF_DEVICE_NAMES_H
#define FICTIF_DEVICE_NAMES_H

#include <cstddef>

#include "channel_map.h"

namespace fictif::device {

// The texts themselves live once, in names.cpp: every entry that returns
// a name must return the same pointer for it.
extern const char kNoName[];
extern const char* const kAnalogInputNames[kAnalogInputCount];
extern const char* const kAnalogInputDoubleNames[kAnalogInputCount];
extern const char* const kAnalogOutputNames[kAnalogOutputCount];
extern const char* const kAnalogOutputDoubleNames[kAnalogOutputCount];
extern const char* const kBinaryInputNames[kBinaryInputCount];
extern const char* const kRelayNames[kRelayCount];
extern const char kTitle[];
extern const char kDetail[];

// The name of `channel` in `table`, or the empty name outside it.
template <std::size_t N>
const char* name_in(const char* const (&table)[N], int channel)
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= N) return kNoName;
    return table[channel];
}

inline const char* nea(int channel) { return name_in(kAnalogInputNames, channel); }
inline const char* nead(int channel) { return name_in(kAnalogInputDoubleNames, channel); }
inline const char* nsa(int channel) { return name_in(kAnalogOutputNames, channel); }
inline const char* nsad(int channel) { return name_in(kAnalogOutputDoubleNames, channel); }
inline const char* neb(int channel) { return name_in(kBinaryInputNames, channel); }
inline const char* nsb(int channel) { return name_in(kRelayNames, channel); }
inline const char* titre() { return kTitle; }
inline const char* detail() { return kDetail; }

}  // namespace fictif::device

#endif
