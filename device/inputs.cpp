// The input readings under the std prefix.
#include "inputs.h"

#include "fictif.h"

using namespace fictif;

FICTIF_API int FICTIF_STDCALL stdea(int channel) { return device::ea(channel); }
FICTIF_API double FICTIF_STDCALL stdead(int channel) { return device::ead(channel); }
FICTIF_API int FICTIF_STDCALL stdeb(int channel) { return device::eb(channel); }
