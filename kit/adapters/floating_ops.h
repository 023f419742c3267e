// The steps of the floating flavour, shared by its std and c entries: each
// converts its double arguments and runs the native operation's device code.
#ifndef FICTIF_ADAPTERS_FLOATING_OPS_H
#define FICTIF_ADAPTERS_FLOATING_OPS_H

#include "channel_conversion.h"
#include "operations.h"

namespace fictif::floating {

inline double ead(double channel) { return device::ead(channel_from_double(channel)); }
inline const char* nead(double channel) { return device::nead(channel_from_double(channel)); }
// The value goes to the analog output unchanged, bit for bit.
inline double sad(double channel, double value) { return device::sad(channel_from_double(channel), value); }
inline const char* nsad(double channel) { return device::nsad(channel_from_double(channel)); }
inline double eb(double channel) { return device::eb(channel_from_double(channel)); }
inline const char* neb(double channel) { return device::neb(channel_from_double(channel)); }
// The relay value is truncated like a channel: 0.5 switches the relay off.
inline double sb(double channel, double value)
{
    return device::sb(channel_from_double(channel), channel_from_double(value));
}
inline const char* nsb(double channel) { return device::nsb(channel_from_double(channel)); }

}  // namespace fictif::floating

#endif
