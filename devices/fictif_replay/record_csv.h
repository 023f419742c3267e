// Reading a CSV of fictif-probe record.
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_RECORD_CSV_H
#define FICTIF_DEVICES_FICTIF_REPLAY_RECORD_CSV_H

#include "recording.h"

namespace replay {

bool read_record_csv(std::string_view text, const std::string& file_name, Recording& out, std::string& problem);

}  // namespace replay

#endif
