// The steps of the text flavour, shared by its std and c entries: parse each
// text (the value first, then the channel), run the floating operation's
// steps and, for a value result, return it as text in the shared buffer.
#ifndef FICTIF_ADAPTERS_TEXT_OPS_H
#define FICTIF_ADAPTERS_TEXT_OPS_H

#include "floating_ops.h"
#include "fp_environment.h"
#include "number_text.h"

namespace fictif::text {

// Narrows `result` to single precision (monFloat), formats it into the
// shared buffer (maChaine) and returns the buffer.
const char* publish_result(double result);

// A reading: one channel text.
template <double (*read_op)(double)>
const char* reading_of(const char* channel)
{
    const DefaultFloatingEnvironment environment;
    return publish_result(read_op(number_of_text(channel)));
}

// A write: the value text is parsed before the channel text.
template <double (*write_op)(double, double)>
const char* write_of(const char* channel, const char* value)
{
    const DefaultFloatingEnvironment environment;
    const double v = number_of_text(value);
    return publish_result(write_op(number_of_text(channel), v));
}

inline const char* ead(const char* channel) { return reading_of<floating::ead>(channel); }
inline const char* eb(const char* channel) { return reading_of<floating::eb>(channel); }
inline const char* sad(const char* channel, const char* value) { return write_of<floating::sad>(channel, value); }
inline const char* sb(const char* channel, const char* value) { return write_of<floating::sb>(channel, value); }

// Name operations hand back the name text itself; the buffer is untouched.
template <const char* (*name_op)(double)>
const char* name_of(const char* channel)
{
    const DefaultFloatingEnvironment environment;
    return name_op(number_of_text(channel));
}

inline const char* nead(const char* channel) { return name_of<floating::nead>(channel); }
inline const char* nsad(const char* channel) { return name_of<floating::nsad>(channel); }
inline const char* neb(const char* channel) { return name_of<floating::neb>(channel); }
inline const char* nsb(const char* channel) { return name_of<floating::nsb>(channel); }

}  // namespace fictif::text

#endif
