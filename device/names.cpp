// The names and device texts under the std prefix.
#include "names.h"

#include "fictif.h"

using namespace fictif;

// Exports the lookups of channel names and device texts, each forwarding to its inline counterpart
// in fictif::device, which answers a channel outside its table, such as -1, with the empty name
// and otherwise a pointer to a static array.
FICTIF_API const char* FICTIF_STDCALL stdnea(int channel) { return device::nea(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnead(int channel) { return device::nead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsa(int channel) { return device::nsa(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsad(int channel) { return device::nsad(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneb(int channel) { return device::neb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsb(int channel) { return device::nsb(channel); }

FICTIF_API const char* FICTIF_STDCALL stdtitre(void) { return device::titre(); }
FICTIF_API const char* FICTIF_STDCALL stddetail(void) { return device::detail(); }
