// Channel names and device texts. Inline, so that every entry of every
// flavour reaches them directly.
#ifndef FICTIF_DEVICE_NAMES_H
#define FICTIF_DEVICE_NAMES_H

#include <cstddef>

#include "channel_map.h"

namespace fictif::device {

// Every text is one inline array, so it has one address in the whole
// library: all entries that return a name return the same pointer for it.
// Windows-1252 bytes are written as escapes so the source encoding cannot
// change them: \xE9 is "é", \xB0 is "°".
inline constexpr char kNoName[] = "";

inline constexpr char kAnalogInput0[] = "entr\xE9" "e fictive 0";
inline constexpr char kAnalogInput1[] = "EA fictive 1 (volts)";
inline constexpr char kAnalogInput2[] = "temp\xE9" "rature fictive \xB0" "C";
inline constexpr const char* kAnalogInputNames[kAnalogInputCount] = {kAnalogInput0, kAnalogInput1, kAnalogInput2};

inline constexpr char kAnalogInputDouble0[] = "entr\xE9" "e analogique fictive 0";
inline constexpr char kAnalogInputDouble2[] = "temp\xE9" "rature fictive\xB0" "C";
inline constexpr const char* kAnalogInputDoubleNames[kAnalogInputCount] = {kAnalogInputDouble0, kAnalogInput1,
                                                                           kAnalogInputDouble2};

inline constexpr char kAnalogOutput0[] = "sortie analogique fictive";
inline constexpr const char* kAnalogOutputNames[kAnalogOutputCount] = {kAnalogOutput0};

inline constexpr char kAnalogOutputDouble0[] = "SA 0 fictive (volts)";
inline constexpr const char* kAnalogOutputDoubleNames[kAnalogOutputCount] = {kAnalogOutputDouble0};

inline constexpr char kBinaryInput0[] = "EB fictive 0";
inline constexpr char kBinaryInput1[] = "EB fictive 1";
inline constexpr const char* kBinaryInputNames[kBinaryInputCount] = {kBinaryInput0, kBinaryInput1};

inline constexpr char kRelay0[] = "Relais fictif 0";
inline constexpr char kRelay1[] = "Relais fictif 1";
inline constexpr char kRelay2[] = "Relais fictif 2";
inline constexpr char kRelay3[] = "Relais fictif 3";
inline constexpr const char* kRelayNames[kRelayCount] = {kRelay0, kRelay1, kRelay2, kRelay3};

inline constexpr char kTitle[] = "Appareil fictif";
inline constexpr char kDetail[] = "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012";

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
