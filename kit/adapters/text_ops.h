// The steps of the text flavour, shared by its std and c entries: parse each
// text (the value first, then the channel), run the native operation's
// device code and, for a value result, return it as text in the shared
// buffer. Reading, narrowing and writing numbers is integer work that leaves
// the host's floating-point state alone; only the device's code may round.
#ifndef FICTIF_ADAPTERS_TEXT_OPS_H
#define FICTIF_ADAPTERS_TEXT_OPS_H

#include "channel_conversion.h"
#include "fp_environment.h"
#include "number_text.h"
#include "operations.h"

namespace fictif::text {

// Narrows `result` to single precision (monFloat), formats it into the
// shared buffer (maChaine) and returns the buffer.
const char* publish_result(double result);

// The channel (or relay value) a text names, truncated toward zero. Most
// often it is one digit, read without the full reader.
inline int channel_of_text(const char* text)
{
    if (text && static_cast<unsigned char>(text[0] - '0') < 10u && text[1] == '\0') return text[0] - '0';
    return channel_from_double(number_of_text(text));
}

// The analog reading of a device without the kit's guard: its own
// arithmetic (fictif's product by 3.33) may round and raise inexact, so it
// runs in the default environment, which puts the host's MXCSR back bit for
// bit. A guarded device's code already runs in an environment that does.
// The other operations of such a device are exact and raise nothing.
inline double analog_reading(int channel)
{
    if constexpr (device::needs_floating_guard<Device>()) {
        return device::ead(channel);
    } else {
        const DefaultFloatingEnvironment environment;
        return device::ead(channel);
    }
}

inline const char* ead(const char* channel) { return publish_result(analog_reading(channel_of_text(channel))); }
inline const char* eb(const char* channel) { return publish_result(device::eb(channel_of_text(channel))); }

// A write: the value text is parsed before the channel text. The analog
// value goes to the output unchanged, bit for bit; the relay value is
// truncated like a channel, so that 0.5 switches the relay off.
inline const char* sad(const char* channel, const char* value)
{
    const double v = number_of_text(value);
    return publish_result(device::sad(channel_of_text(channel), v));
}
inline const char* sb(const char* channel, const char* value)
{
    const int v = channel_of_text(value);
    return publish_result(device::sb(channel_of_text(channel), v));
}

// Name operations hand back the name text itself; the buffer is untouched.
inline const char* nead(const char* channel) { return device::nead(channel_of_text(channel)); }
inline const char* nsad(const char* channel) { return device::nsad(channel_of_text(channel)); }
inline const char* neb(const char* channel) { return device::neb(channel_of_text(channel)); }
inline const char* nsb(const char* channel) { return device::nsb(channel_of_text(channel)); }

}  // namespace fictif::text

#endif
