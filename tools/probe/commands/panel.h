// The device panel: device texts, then a table per channel kind.
#ifndef FICTIF_PROBE_PANEL_H
#define FICTIF_PROBE_PANEL_H

#include <ostream>

#include "driver/driver.h"

namespace fictif::probe {

void show_panel(const Driver& driver, bool raw, std::ostream& out);
void show_panel_json(const Driver& driver, std::ostream& out);

}  // namespace fictif::probe

#endif
