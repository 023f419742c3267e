// Reading a tap's trace (the kit's trace of a host's calls).
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_TAP_TRACE_H
#define FICTIF_DEVICES_FICTIF_REPLAY_TAP_TRACE_H

#include "recording.h"

namespace replay {

bool read_tap_trace(std::string_view text, const std::string& file_name, Recording& out, std::string& problem);

}  // namespace replay

#endif
