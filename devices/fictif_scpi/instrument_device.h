// The instrument as the host's device: its channels, described when the
// driver is first used from its settings file, and the operations, each a
// command of the file sent through the kit's link.
//
// Nothing happens while the driver loads. The first call reads the file and
// describes the channels; the first call that reads or writes a channel
// connects. A file with problems gives no answer to any operation, and its
// problems follow the detail text. An instrument that does not answer, or
// answers what the file's words and numbers do not read, gives no answer;
// for hold_off_ms after, every call gives no answer at once, and the
// detail says why ("[no answer from 127.0.0.1:5025 since 14:03:07: timed
// out after 300 ms; next try in 0.6 s]") until it answers again. A set with a `read` answers what the
// instrument holds once set: a refused write answers the old value. Calls
// from several threads are served one at a time, in the order they came.
#ifndef FICTIF_DEVICES_FICTIF_SCPI_INSTRUMENT_DEVICE_H
#define FICTIF_DEVICES_FICTIF_SCPI_INSTRUMENT_DEVICE_H

#include "driver_kit.h"
#include "runtime_channels.h"

namespace scpi_device {

using fictif::kit::Answer;

const fictif::kit::Channels& channels();
void on_unload();

Answer<int> ea(int channel);
Answer<double> ead(int channel);
Answer<int> sa(int channel, int value);
Answer<double> sad(int channel, double value);
Answer<int> rsa(int channel);
Answer<double> rsad(int channel);
Answer<int> eb(int channel);
Answer<int> sb(int channel, int value);
Answer<int> rsb(int channel);

}  // namespace scpi_device

#endif
