// The check's timing topic: one reading made many times in a row, so that
// a stall that comes back every so many calls (an instrument that stops on
// every 50th command) shows as what it is, not as one busy moment.
#include <chrono>

#include "check/checker.h"

namespace fictif::probe {
namespace {

using Clock = std::chrono::steady_clock;

// Calls in a row, and what ends them sooner: the time they take, or their
// first calls all being slow (there is nothing more to learn).
constexpr int kCallsInARow = 1000;
constexpr double kMostSeconds = 10;
constexpr int kAllSlowAfter = 5;

}  // namespace

void Checker::timing()
{
    // The first of these that the device has on channel 0 (its detail when
    // it has none).
    const std::pair<const char*, Channels> candidates[] = {{"stdead", Channels::AnalogInputs}, {"stdea", Channels::AnalogInputs},
                                                           {"stdeb", Channels::BinaryInputs},  {"stdrsad", Channels::AnalogOutputs},
                                                           {"stdrsa", Channels::AnalogOutputs}, {"stdrsb", Channels::Relays}};
    std::optional<host::catalogue::Function> f;
    std::vector<Argument> args;
    for (const auto& [name, kind] : candidates) {
        if (channels[kind] > 0 && (f = exported(name))) {
            args = {0};
            break;
        }
    }
    if (!f && !(f = exported("stddetail"))) return;
    const std::string made = format_call(*f, args);
    const auto start = Clock::now();
    int in_a_row = 0;
    for (; in_a_row < kCallsInARow; ++in_a_row) {
        call(*f, args);
        const auto& p = state.progress;
        if (std::chrono::duration<double>(Clock::now() - start).count() > kMostSeconds) break;
        if (p.timed == kAllSlowAfter && p.slow_calls == kAllSlowAfter) break;
    }
    const auto& p = state.progress;
    if (p.timed == 0) return;
    const std::string longest = "; the longest took " + milliseconds_text(p.slowest_ms);
    const std::string row = made + " " + count_text(p.timed) + " times in a row: ";
    // One or two slow calls may be the machine's doing.
    if (const auto note = busy_machine_note()) {
        tally = Finding{true, summary, row + count_text(p.slow_calls) + " over " + milliseconds_text(options.slow_ms) + longest + *note,
                        true, true};
        return;
    }
    if (p.slow_calls == 0) {
        tally = Finding{true, summary, row + "none over " + milliseconds_text(options.slow_ms) + longest, true, true};
        return;
    }
    tally = Finding{false, summary, row + slow_calls_text(p.slow_calls, p.timed, options.slow_ms, p.slow) + longest + " (--slow)", true, true};
}

}  // namespace fictif::probe
