// The native operations under the std prefix: each runs the device code of
// its stem, which the c twins run too.
#include "double_result.h"
#include "fictif.h"
#include "inputs.h"
#include "names.h"
#include "outputs.h"

using namespace fictif;

// With stdcall the callee clears the arguments from the stack, so on 32-bit x86 a host that
// declares one of these as cdecl unbalances its stack; the c twins exist beside them for such
// hosts.
FICTIF_API int FICTIF_STDCALL stdea(int channel) { return device::ea(channel); }
FICTIF_API double FICTIF_STDCALL stdead(int channel) { return device::ead(channel); }
FICTIF_API int FICTIF_STDCALL stdeb(int channel) { return device::eb(channel); }

FICTIF_API int FICTIF_STDCALL stdsa(int channel, int value) { return device::sa(channel, value); }
// The value written goes in as given, and what the device code returns comes back through
// double_result, as in csad.
FICTIF_API double FICTIF_STDCALL stdsad(int channel, double value) { return double_result(device::sad(channel, value)); }
FICTIF_API int FICTIF_STDCALL stdrsa(int channel) { return device::rsa(channel); }
// Wrapped like stdsad, whereas stdead above returns the reading directly.
FICTIF_API double FICTIF_STDCALL stdrsad(int channel) { return double_result(device::rsad(channel)); }
FICTIF_API int FICTIF_STDCALL stdsb(int channel, int value) { return device::sb(channel, value); }
FICTIF_API int FICTIF_STDCALL stdrsb(int channel) { return device::rsb(channel); }

// From here on the entries return text: the pointer is the device code's own, passed on with no
// copy made.
FICTIF_API const char* FICTIF_STDCALL stdnea(int channel) { return device::nea(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnead(int channel) { return device::nead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsa(int channel) { return device::nsa(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsad(int channel) { return device::nsad(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneb(int channel) { return device::neb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnsb(int channel) { return device::nsb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdtitre(void) { return device::titre(); }
FICTIF_API const char* FICTIF_STDCALL stddetail(void) { return device::detail(); }
