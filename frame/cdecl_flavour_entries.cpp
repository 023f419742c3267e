// The cdecl twins of the floating and text flavours: each repeats the steps
// of its std twin over the same operations beneath.
#include "double_result.h"
#include "fictif.h"
#include "floating_ops.h"
#include "text_ops.h"

using namespace fictif;

// The channel stays a double up to the floating operation, so a fraction or a NaN is dealt with
// there, not by a conversion at this boundary.
FICTIF_API double FICTIF_CDECL ceadouble(double channel) { return floating::ead(channel); }
FICTIF_API const char* FICTIF_CDECL cneadouble(double channel) { return floating::nead(channel); }
// The one entry of this file that passes through double_result; the binary write csbdouble returns
// its double as floating::sb gives it.
FICTIF_API double FICTIF_CDECL csadouble(double channel, double value) { return double_result(floating::sad(channel, value)); }
FICTIF_API const char* FICTIF_CDECL cnsadouble(double channel) { return floating::nsad(channel); }
FICTIF_API double FICTIF_CDECL cebdouble(double channel) { return floating::eb(channel); }
FICTIF_API const char* FICTIF_CDECL cnebdouble(double channel) { return floating::neb(channel); }
FICTIF_API double FICTIF_CDECL csbdouble(double channel, double value) { return floating::sb(channel, value); }
FICTIF_API const char* FICTIF_CDECL cnsbdouble(double channel) { return floating::nsb(channel); }

// From here on, channels, values and results are all text. The pointers go on as the host gave
// them, null included, so parsing and any answer to bad text belong to the text operations.
FICTIF_API const char* FICTIF_CDECL ceadstr(const char* channel) { return text::ead(channel); }
FICTIF_API const char* FICTIF_CDECL cneadstr(const char* channel) { return text::nead(channel); }
// The result is a pointer, even for an analog write, so double_result has no part here.
FICTIF_API const char* FICTIF_CDECL csadstr(const char* channel, const char* value) { return text::sad(channel, value); }
FICTIF_API const char* FICTIF_CDECL cnsadstr(const char* channel) { return text::nsad(channel); }
FICTIF_API const char* FICTIF_CDECL cebstr(const char* channel) { return text::eb(channel); }
FICTIF_API const char* FICTIF_CDECL cnebstr(const char* channel) { return text::neb(channel); }
FICTIF_API const char* FICTIF_CDECL csbstr(const char* channel, const char* value) { return text::sb(channel, value); }
FICTIF_API const char* FICTIF_CDECL cnsbstr(const char* channel) { return text::nsb(channel); }
