// What the driver's device file declares for its settings, given to the
// kit's settings code by the frame, which is compiled with the device.
#ifndef FICTIF_KIT_SETTINGS_DECLARED_SETTINGS_H
#define FICTIF_KIT_SETTINGS_DECLARED_SETTINGS_H

#include <span>

#include "setting_keys.h"

namespace fictif::kit {

// The keys the device declares; none for a device without settings.
std::span<const SettingKey> declared_setting_keys();

// The device's `detail`, followed by the settings' problems if there are
// any, and the faults on: "Labmeter on 127.0.0.1 [labmeter.ini:3: port:
// not an integer] [fault: down]". A changed file refused shows its
// problems, "; not applied: the last good settings stay". The text stays
// valid until a few more calls have changed it.
const char* detail_with_problems(const char* detail);

}  // namespace fictif::kit

#endif
