// The scripted device as the kit sees it: the script beside the driver,
// loaded on the first call and again whenever its file changes, and its
// operations called one at a time under the device's lock.
#ifndef FICTIF_LUA_SCRIPTED_DEVICE_H
#define FICTIF_LUA_SCRIPTED_DEVICE_H

#include "driver_kit.h"
#include "runtime_channels.h"
#include "script_engine.h"

namespace scripted {

// The script's channels, title and detail (the error while it does not
// load or has failed), after loading it again if its file changed.
const fictif::kit::Channels& channels();

// An operation of the script, or no answer: the script does not give it,
// the channel is not the script's, or the script failed (its error then
// becomes the detail).
fictif::kit::Answer<int> call_int(ScriptOperation operation, int channel, int value = 0);
fictif::kit::Answer<double> call_double(ScriptOperation operation, int channel, double value = 0.0);

}  // namespace scripted

#endif
