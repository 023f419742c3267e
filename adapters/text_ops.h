// The steps of the text flavour, shared by its std and c entries: parse each
// text (the value first, then the channel), call the std floating operation
// and, for a value result, return it as text in the shared result buffer.
#ifndef FICTIF_ADAPTERS_TEXT_OPS_H
#define FICTIF_ADAPTERS_TEXT_OPS_H

#include "fictif.h"
#include "fp_environment.h"
#include "number_text.h"

namespace fictif::text {

// Narrows `result` to single precision (monFloat), formats it into the
// shared buffer (maChaine) and returns the buffer.
const char* publish_result(double result);

// A reading: one channel text.
template <double (FICTIF_STDCALL* read_op)(double)>
const char* reading_of(const char* channel)
{
    const DefaultFloatingEnvironment environment;
    return publish_result(read_op(parse_number_text(channel)));
}

// A write: the value text is parsed before the channel text.
template <double (FICTIF_STDCALL* write_op)(double, double)>
const char* write_of(const char* channel, const char* value)
{
    const DefaultFloatingEnvironment environment;
    const double v = parse_number_text(value);
    return publish_result(write_op(parse_number_text(channel), v));
}

inline const char* ead(const char* channel) { return reading_of<stdeadouble>(channel); }
inline const char* eb(const char* channel) { return reading_of<stdebdouble>(channel); }
inline const char* sad(const char* channel, const char* value) { return write_of<stdsadouble>(channel, value); }
inline const char* sb(const char* channel, const char* value) { return write_of<stdsbdouble>(channel, value); }

// Name operations hand back the name text itself; the buffer is untouched.
template <const char* (FICTIF_STDCALL* name_op)(double)>
const char* name_of(const char* channel)
{
    const DefaultFloatingEnvironment environment;
    return name_op(parse_number_text(channel));
}

inline const char* nead(const char* channel) { return name_of<stdneadouble>(channel); }
inline const char* nsad(const char* channel) { return name_of<stdnsadouble>(channel); }
inline const char* neb(const char* channel) { return name_of<stdnebdouble>(channel); }
inline const char* nsb(const char* channel) { return name_of<stdnsbdouble>(channel); }

}  // namespace fictif::text

#endif
