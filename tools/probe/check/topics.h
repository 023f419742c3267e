// The topics of fictif-probe check, in the order they are checked.
#ifndef FICTIF_PROBE_CHECK_TOPICS_H
#define FICTIF_PROBE_CHECK_TOPICS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "check/check_state.h"
#include "check/checker.h"

namespace fictif::probe {

// The detail a failure names, the summary, what the tally counts, and the
// checks.
struct Topic {
    const char* detail;
    const char* summary;
    const char* what;
    void (Checker::*checks)();
};
const std::vector<Topic>& check_topics();

// Where a topic that follows a fault begins by putting the outputs back:
// after they were read, up to the topic that puts them back at the end.
bool puts_back_first(std::size_t topic);

// A topic stops after this many of its calls crashed or hung, so that a
// driver that faults on every call still gets a short report.
constexpr int kMostFaultsPerTopic = 4;

// In a worker: checks the topics from where `state` says on, and reports
// each finding to the probe. The check unloads and loads the driver again
// (`loaded`, from `path`) for one of its topics.
void run_check_topics(std::optional<Driver>& loaded, const std::string& path, const CheckState& state,
                      const CheckOptions& options);

}  // namespace fictif::probe

#endif
