// fictif-probe check: whether a driver library keeps the interface. The
// probe runs workers that check topic after topic (check/topics.h); after
// a call crashes or hangs, the next worker goes on from the call after it,
// with the outputs as the first worker read them before any write.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>

#include "check/check_rules.h"
#include "check/check_state.h"
#include "check/findings.h"
#include "check/topics.h"
#include "commands/commands.h"
#include "driver/format.h"
#include "isolation/isolation.h"
#include "isolation/supervisor.h"
#include "report/junit_report.h"

namespace fictif::probe {
namespace {

// An output whose write faulted is written no more: every read-back of
// its kind and channel ("rsad 1") is marked.
void mark_faulted(CheckState& state, const std::string& written)
{
    const auto space = written.find(' ');
    if (space == std::string::npos) return;
    const Channels kind = output_kind(written.substr(0, space));
    const std::string channel = written.substr(space + 1);
    for (auto& o : state.outputs)
        if (output_kind(o.read_back) == kind && std::to_string(o.channel) == channel) o.faulted = true;
}

}  // namespace

int run_check(const std::vector<std::string>& arguments, bool json, const std::string& junit, double timeout_seconds,
              std::ostream& out)
{
    const auto& topics = check_topics();
    std::vector<Finding> findings;
    std::string library;
    CheckState state;
    std::vector<int> faults(topics.size(), 0);
    while (state.progress.topic < topics.size()) {
        const WorkerEnd end = run_worker({isolation::kCheckStateOption, encode_state(state)}, arguments, timeout_seconds);
        std::optional<std::size_t> current;
        std::optional<std::string> resume;
        bool done = false;
        for (const auto& m : end.messages) {
            if (m.kind == "library") library = m.text;
            else if (std::size_t t = 0; m.kind == "topic" && std::from_chars(m.text.data(), m.text.data() + m.text.size(), t).ec == std::errc() && t < topics.size())
                current = t;
            else if (m.kind == "done") done = true;
            else if (m.kind == "resume") resume = m.text;
            else if (const auto o = m.kind == "saved" ? decode_output(m.text) : std::nullopt) state.outputs.push_back(*o);
            else if (const auto f = m.kind == "finding" ? decode_finding(m.text) : std::nullopt) findings.push_back(*f);
        }
        if (end.fault.empty() && !done) return end.exit_status;  // bad input: the worker said why
        if (end.fault.empty()) break;
        if (!current) {
            // Before the first topic: loading the library or counting its channels.
            findings.push_back({false, "library", end.fault, true, true});
            break;
        }
        // Where the worker was: the call that faulted, and what it wrote.
        const auto bar = resume ? resume->find('|') : std::string::npos;
        const auto progress = bar != std::string::npos ? decode_progress(resume->substr(bar + 1)) : std::nullopt;
        if (progress && progress->topic == *current) {
            mark_faulted(state, resume->substr(0, bar));
            state.progress = *progress;
        } else {
            state.progress = topic_start(*current + 1);  // a fault outside a call
        }
        findings.push_back({false, topics[*current].detail, end.fault});
        // "stdea(2) crashed: ...": the call, by the text its guard gave.
        if (const auto close = end.fault.find(") "); close != std::string::npos && end.fault.find('(') < close &&
                                                     end.fault.find(';') > close && end.fault.find('|') > close)
            state.faulted_calls.push_back(end.fault.substr(0, close + 1));
        if (++faults[*current] == kMostFaultsPerTopic && state.progress.topic == *current) {
            findings.push_back({false, topics[*current].summary,
                                std::to_string(kMostFaultsPerTopic) + " calls crashed or hung; the rest of the topic is not checked", true, true});
            state.progress = topic_start(*current + 1);
        }
    }
    print_findings(library, findings, json, out);
    if (!junit.empty()) {
        std::ofstream file(host::native_path(junit), std::ios::binary);
        write_junit(library, findings, file);
        if (!file.flush()) {
            std::cerr << "fictif-probe: cannot write the JUnit report " << junit << "\n";
            return kExitUsage;
        }
    }
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return !f.ok; }) ? kExitFindings : kExitOk;
}

}  // namespace fictif::probe
