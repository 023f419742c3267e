// The channels of the simulated device. Every range test of the device is
// written against these counts; channels count from 0.
#ifndef FICTIF_DEVICE_CHANNEL_MAP_H
#define FICTIF_DEVICE_CHANNEL_MAP_H

#include "fictif.h"

namespace fictif {

constexpr int kAnalogInputCount = 3;
constexpr int kAnalogOutputCount = 1;
constexpr int kBinaryInputCount = 2;
constexpr int kRelayCount = 4;

// In-band error values for a channel an operation does not serve, as the
// interface names them.
constexpr int kIntError = FICTIF_INT_ERROR;
constexpr double kDoubleError = FICTIF_DOUBLE_ERROR;

}  // namespace fictif

#endif
