// The names and device texts, and their operations under the std prefix.
// Windows-1252 bytes are written as escapes so the source encoding cannot
// change them: \xE9 is "é", \xB0 is "°".
#include "names.h"

#include "fictif.h"

namespace fictif::device {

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
const char kDetail[] = "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012";

}  // namespace fictif::device

using namespace fictif;

FICTIF_API const char* FICTIF_STDCALL stdnea(int channel) { return device::nea(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnead(int channel) { return device::nead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsa(int channel) { return device::nsa(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsad(int channel) { return device::nsad(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneb(int channel) { return device::neb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsb(int channel) { return device::nsb(channel); }

FICTIF_API const char* FICTIF_STDCALL stdtitre(void) { return device::titre(); }
FICTIF_API const char* FICTIF_STDCALL stddetail(void) { return device::detail(); }
