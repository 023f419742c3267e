// What a check carries from one worker to the next: where to go on after a
// fault, and the outputs as they were before the check wrote any. The
// probe keeps it and gives it to each new worker on its command line.
#ifndef FICTIF_PROBE_CHECK_STATE_H
#define FICTIF_PROBE_CHECK_STATE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/slow_calls.h"

namespace fictif::probe {

// Where a topic stands: its calls are numbered in the order the topic
// makes them, the same in every worker.
struct TopicProgress {
    std::size_t topic = 0;
    std::size_t next_call = 0;  // calls before it were made by an earlier worker
    int passed = 0, failed = 0;
    int timed = 0;             // calls made and timed
    int slow_calls = 0;        // of them, over --slow
    std::vector<SlowCall> slow;  // the first kMostSlowCallsKept of those
    double slowest_ms = -1;    // of the calls made so far; < 0 for none
    std::string slowest_call;  // "stdea(0)"
};
// Enough to see an interval, and few enough that the progress stays one
// short line.
constexpr std::size_t kMostSlowCallsKept = 32;

// The start of topic `topic`: no call made yet.
inline TopicProgress topic_start(std::size_t topic)
{
    TopicProgress p;
    p.topic = topic;
    return p;
}

// An output as the check found it: the read-back `read_back` ("rsad") of
// `channel` gave `value`, or no answer (nothing). `faulted`: a call that
// writes it crashed or hung, so the check writes it no more.
struct SavedOutput {
    std::string read_back;
    int channel = 0;
    std::optional<double> value;
    bool faulted = false;
};

struct CheckState {
    TopicProgress progress;
    std::vector<SavedOutput> outputs;
    // Calls that crashed or hung ("stdea(2)"), which the topics of a host's
    // load (threads, reload) leave out rather than meet again.
    std::vector<std::string> faulted_calls;
};

// One line of text each way; the progress alone (what a worker reports
// before each call, to be told back after a fault in it), and the whole.
std::string encode_progress(const TopicProgress& p);
std::optional<TopicProgress> decode_progress(const std::string& text);
std::string encode_output(const SavedOutput& o);
std::optional<SavedOutput> decode_output(const std::string& text);
std::string encode_state(const CheckState& s);
std::optional<CheckState> decode_state(const std::string& text);

}  // namespace fictif::probe

#endif
