// A finding of fictif-probe check: what a worker reports as it makes it,
// and the report of all of them that the probe prints.
#ifndef FICTIF_PROBE_FINDINGS_H
#define FICTIF_PROBE_FINDINGS_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fictif::probe {

struct Finding {
    bool ok;
    std::string topic;
    std::string detail;
    bool checked = true;
    bool tally = false;  // a topic's tally (or what ended the topic), not one failure
};

// A finding as it travels from the worker to the probe, one line of text.
std::string encode_finding(const Finding& f);
std::optional<Finding> decode_finding(const std::string& text);

void print_findings(const std::string& library, const std::vector<Finding>& findings, bool json, std::ostream& out);

}  // namespace fictif::probe

#endif
