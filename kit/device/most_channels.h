// The most channels of one kind a driver has: what a host, and the probe,
// look for. A name table or a run-time description beyond it is refused or
// cut, so that every channel a driver serves is one the host can see.
#ifndef FICTIF_KIT_MOST_CHANNELS_H
#define FICTIF_KIT_MOST_CHANNELS_H

namespace fictif::kit {

inline constexpr int kMostChannelsPerKind = 256;

}  // namespace fictif::kit

#endif
