// The text flavour under the std prefix.
#include "fictif.h"
#include "text_ops.h"

using namespace fictif;

// Exports the operations to callers that pass text, parsing it to doubles for the matching double
// entry. Value results share one buffer, so copy the text before the next value call.
FICTIF_API const char* FICTIF_STDCALL stdeadstr(const char* channel) { return text::ead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdneadstr(const char* channel) { return text::nead(channel); }
FICTIF_API const char* FICTIF_STDCALL stdsadstr(const char* channel, const char* value) { return text::sad(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsadstr(const char* channel) { return text::nsad(channel); }
FICTIF_API const char* FICTIF_STDCALL stdebstr(const char* channel) { return text::eb(channel); }
FICTIF_API const char* FICTIF_STDCALL stdnebstr(const char* channel) { return text::neb(channel); }
// Null or non-numeric text parses as 0, so (nullptr, "1.9") becomes stdsb(0, 1).
FICTIF_API const char* FICTIF_STDCALL stdsbstr(const char* channel, const char* value) { return text::sb(channel, value); }
FICTIF_API const char* FICTIF_STDCALL stdnsbstr(const char* channel) { return text::nsb(channel); }
