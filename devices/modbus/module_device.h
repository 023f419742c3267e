// The Modbus module as the host's device: its channels, described when the
// driver is first used from its settings file, and the operations over the
// module's registers and bits.
//
// Nothing happens while the driver loads. The first call (a name, a
// reading) reads the file and describes the channels; the first call that
// reads or writes a channel connects. A file the kit finds changed (it
// looks every 250 ms at most) is described again, and the link connects
// with its settings at the next request; a changed file with problems is
// refused while the one in force is good. A file that never was good
// gives no answer to any operation, and its problems follow the detail
// text. Why the module does not answer is the device's state, which the
// kit adds to the detail. A module that
// does not answer gives no answer, and for hold_off_ms after, every call
// gives no answer at once (a load and a clock reading, before the lock).
// Calls from several threads are served one at a time, in the order they
// came, by the kit's lock.
#ifndef FICTIF_DEVICES_MODBUS_MODULE_DEVICE_H
#define FICTIF_DEVICES_MODBUS_MODULE_DEVICE_H

#include "driver_kit.h"
#include "runtime_channels.h"

namespace modbus_device {

using fictif::kit::Answer;

const fictif::kit::Channels& channels();

Answer<int> ea(int channel);
Answer<double> ead(int channel);
Answer<int> sa(int channel, int value);
Answer<double> sad(int channel, double value);
Answer<int> rsa(int channel);
Answer<double> rsad(int channel);
Answer<int> eb(int channel);
Answer<int> sb(int channel, int value);
Answer<int> rsb(int channel);

}  // namespace modbus_device

#endif
