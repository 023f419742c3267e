// The steps of the floating flavour, shared by its std and c entries: each
// converts its double arguments and calls the native std operation.
#ifndef FICTIF_ADAPTERS_FLOATING_OPS_H
#define FICTIF_ADAPTERS_FLOATING_OPS_H

#include "channel_conversion.h"
#include "fictif.h"

namespace fictif::floating {

inline double ead(double channel) { return stdead(channel_from_double(channel)); }
inline const char* nead(double channel) { return stdnead(channel_from_double(channel)); }
// The value goes to the analog output unchanged, bit for bit.
inline double sad(double channel, double value) { return stdsad(channel_from_double(channel), value); }
inline const char* nsad(double channel) { return stdnsad(channel_from_double(channel)); }
inline double eb(double channel) { return stdeb(channel_from_double(channel)); }
inline const char* neb(double channel) { return stdneb(channel_from_double(channel)); }
// The relay value is truncated like a channel: 0.5 switches the relay off.
inline double sb(double channel, double value)
{
    return stdsb(channel_from_double(channel), channel_from_double(value));
}
inline const char* nsb(double channel) { return stdnsb(channel_from_double(channel)); }

}  // namespace fictif::floating

#endif
