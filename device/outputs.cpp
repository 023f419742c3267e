// The output operations under the std prefix.
#include "outputs.h"

#include "fictif.h"

using namespace fictif;

// Passes output writes and read-backs to the inline functions that hold the output memories; a
// relay write returns its value as given but stores only on or off, so stdsb(2, 5) returns 5 and
// stdrsb(2) then gives 1.
FICTIF_API int FICTIF_STDCALL stdsa(int channel, int value) { return device::sa(channel, value); }
FICTIF_API double FICTIF_STDCALL stdsad(int channel, double value) { return device::sad(channel, value); }
FICTIF_API int FICTIF_STDCALL stdrsa(int channel) { return device::rsa(channel); }
FICTIF_API double FICTIF_STDCALL stdrsad(int channel) { return device::rsad(channel); }
FICTIF_API int FICTIF_STDCALL stdsb(int channel, int value) { return device::sb(channel, value); }
FICTIF_API int FICTIF_STDCALL stdrsb(int channel) { return device::rsb(channel); }
