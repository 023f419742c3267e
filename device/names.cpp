// Channel names and device texts. Windows-1252 bytes are written as escapes
// so the source encoding cannot change them: \xE9 is "é", \xB0 is "°".
#include "fictif.h"

#include <cstddef>

#include "channel_map.h"

using namespace fictif;

namespace {

const char kNoName[] = "";

const char* const kAnalogInputNames[kAnalogInputCount] = {
    "entr\xE9" "e fictive 0",
    "EA fictive 1 (volts)",
    "temp\xE9" "rature fictive \xB0" "C",
};

const char* const kAnalogInputDoubleNames[kAnalogInputCount] = {
    "entr\xE9" "e analogique fictive 0",
    "EA fictive 1 (volts)",
    "temp\xE9" "rature fictive\xB0" "C",
};

const char* const kAnalogOutputNames[kAnalogOutputCount] = {
    "sortie analogique fictive",
};

const char* const kAnalogOutputDoubleNames[kAnalogOutputCount] = {
    "SA 0 fictive (volts)",
};

const char* const kBinaryInputNames[kBinaryInputCount] = {
    "EB fictive 0",
    "EB fictive 1",
};

const char* const kRelayNames[kRelayCount] = {
    "Relais fictif 0",
    "Relais fictif 1",
    "Relais fictif 2",
    "Relais fictif 3",
};

const char kTitle[] = "Appareil fictif";
const char kDetail[] =
    "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012";

// The name of `channel` in `table`, or the empty name outside it.
template <std::size_t N>
const char* name_of(const char* const (&table)[N], int channel)
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= N) return kNoName;
    return table[channel];
}

}  // namespace

FICTIF_API const char* FICTIF_STDCALL stdnea(int channel) { return name_of(kAnalogInputNames, channel); }
FICTIF_API const char* FICTIF_STDCALL stdnead(int channel) { return name_of(kAnalogInputDoubleNames, channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsa(int channel) { return name_of(kAnalogOutputNames, channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsad(int channel) { return name_of(kAnalogOutputDoubleNames, channel); }
FICTIF_API const char* FICTIF_STDCALL stdneb(int channel) { return name_of(kBinaryInputNames, channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsb(int channel) { return name_of(kRelayNames, channel); }

FICTIF_API const char* FICTIF_STDCALL stdtitre(void) { return kTitle; }
FICTIF_API const char* FICTIF_STDCALL stddetail(void) { return kDetail; }
