// The most channels of one kind the tools take: the probe counts a
// driver's named channels up to it, and fictif-new-driver makes no more.
// The generator reads the number from this file.
#ifndef FICTIF_HOST_CHANNEL_LIMIT_H
#define FICTIF_HOST_CHANNEL_LIMIT_H

namespace fictif::host {

constexpr int kMostChannelsPerKind = 256;

}  // namespace fictif::host

#endif
