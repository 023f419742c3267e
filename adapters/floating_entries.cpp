// The floating flavour under the std prefix.
#include "fictif.h"
#include "floating_ops.h"

using namespace fictif;

// Exports the native std operations to callers that pass doubles; each channel is cut to an int
// before the int entry runs, so 1.9 reaches channel 1 and -0.9 channel 0. The text flavour calls
// these entries too.
FICTIF_API double FICTIF_STDCALL stdeadouble(double channel) { return floating::ead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneadouble(double channel) { return floating::nead(channel); }
FICTIF_API double FICTIF_STDCALL stdsadouble(double channel, double value) { return floating::sad(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsadouble(double channel) { return floating::nsad(channel); }
FICTIF_API double FICTIF_STDCALL stdebdouble(double channel) { return floating::eb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnebdouble(double channel) { return floating::neb(channel); }
// Both arguments are truncated, unlike stdsadouble's value: (1.9, -0.9) becomes stdsb(1, 0).
FICTIF_API double FICTIF_STDCALL stdsbdouble(double channel, double value) { return floating::sb(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsbdouble(double channel) { return floating::nsb(channel); }
