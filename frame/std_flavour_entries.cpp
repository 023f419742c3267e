// The floating and text flavours under the std prefix: each runs the steps
// its c twin runs too, over the same device code.
#include "double_result.h"
#include "fictif.h"
#include "floating_ops.h"
#include "text_ops.h"

using namespace fictif;

// Exports one-line forwards that keep no state of their own. A double channel is truncated toward
// zero by channel_from_double before the device code sees it: 2.9 and 2.0 both reach channel 2,
// -0.5 reaches channel 0, and NaN or a magnitude of 2^31 or more arrives as INT_MIN. The text
// entries pass their pointers on unchanged, null included.
FICTIF_API double FICTIF_STDCALL stdeadouble(double channel) { return floating::ead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneadouble(double channel) { return floating::nead(channel); }
// Only the channel is truncated; the value keeps its fraction, so (1.7, 2.5) reaches the device
// code as (1, 2.5).
FICTIF_API double FICTIF_STDCALL stdsadouble(double channel, double value) { return double_result(floating::sad(channel, value)); }
FICTIF_API const char* FICTIF_STDCALL stdnsadouble(double channel) { return floating::nsad(channel); }
FICTIF_API double FICTIF_STDCALL stdebdouble(double channel) { return floating::eb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnebdouble(double channel) { return floating::neb(channel); }
// Here the value is truncated too: 0.99 arrives as 0, 1.9 as 1, and NaN as INT_MIN, which is not
// zero.
FICTIF_API double FICTIF_STDCALL stdsbdouble(double channel, double value) { return floating::sb(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsbdouble(double channel) { return floating::nsb(channel); }

// The result is text as well, where stdeadouble returns a double.
FICTIF_API const char* FICTIF_STDCALL stdeadstr(const char* channel) { return text::ead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneadstr(const char* channel) { return text::nead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdsadstr(const char* channel, const char* value) { return text::sad(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsadstr(const char* channel) { return text::nsad(channel); }
FICTIF_API const char* FICTIF_STDCALL stdebstr(const char* channel) { return text::eb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnebstr(const char* channel) { return text::neb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdsbstr(const char* channel, const char* value) { return text::sb(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsbstr(const char* channel) { return text::nsb(channel); }
