// The probe's side of isolation: runs a worker (the probe itself, with the
// hidden worker options before the user's arguments) and gathers its
// reports, and ends a worker that stops answering.
#ifndef FICTIF_PROBE_SUPERVISOR_H
#define FICTIF_PROBE_SUPERVISOR_H

#include <string>
#include <vector>

#include "isolation/isolation.h"

namespace fictif::probe {

struct WorkerEnd {
    std::vector<isolation::Message> messages;  // in order, "alive" left out
    std::string fault;                         // the fault reported or seen, "" if none
    int exit_status = 0;                       // the worker's, when it ended without a fault
};

// Runs the probe with `options` (worker options) then `arguments`; its
// standard output and error are the probe's own.
WorkerEnd run_worker(const std::vector<std::string>& options, const std::vector<std::string>& arguments,
                     double timeout_seconds);

}  // namespace fictif::probe

#endif
