// The device panel: device texts, then a table per channel kind.
#ifndef FICTIF_PROBE_PANEL_H
#define FICTIF_PROBE_PANEL_H

#include <ostream>
#include <string>

#include "driver/driver.h"

namespace fictif::probe {

// The panel, as text: a line "device's message (N calls gave no answer):
// TEXT" below the device's texts when calls gave no answer, TEXT being
// its stddetail then.
void show_panel(const Driver& driver, bool raw, std::ostream& out);
// The panel as JSON, with "no_answers" (how many) and "device_message"
// (the stddetail after them, or null when every call answered).
void show_panel_json(const Driver& driver, std::ostream& out);

// That line, for `no_answers` calls that gave no answer (more than 0):
// the device's stddetail read now, as UTF-8 unless `raw`.
std::string device_message(const Driver& driver, int no_answers, bool raw = false);

}  // namespace fictif::probe

#endif
