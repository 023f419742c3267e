// The worker's side of fictif-probe check: what every topic shares. Each
// driver call of a topic goes through call(), which numbers it (so that
// after a fault the next worker goes on from the next one), times it, and
// makes a call that writes an output only when the write gate lets it.
#ifndef FICTIF_PROBE_CHECKER_H
#define FICTIF_PROBE_CHECKER_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/check_options.h"
#include "check/check_state.h"
#include "check/findings.h"
#include "driver/channel_kinds.h"
#include "driver/driver.h"
#include "driver/format.h"

namespace fictif::probe {

using Result = std::optional<host::Value>;

struct Checker {
    std::optional<Driver>& loaded;  // the reload topic loads it again
    std::string path;
    CheckOptions options;
    CheckState state;                  // the outputs as found, and the topic's progress
    std::map<Channels, int> channels;  // named channels from 0, by kind
    std::string topic;                 // the detail a failure names
    std::string summary;               // the topic's name in its tally
    std::string not_checked;           // why a topic checked nothing, when not for want of operations
    std::optional<Finding> tally;      // a topic's own tally, instead of the count
    bool quiet_when_unchecked = false; // a topic that checked nothing says nothing
    std::size_t resume_from = 0;       // calls of the topic before it were made by an earlier worker
    std::size_t calls = 0;             // calls numbered so far in the topic
    bool skipping = false;             // in calls an earlier worker made: their findings are made
    std::optional<std::pair<host::catalogue::Function, std::vector<Argument>>> slowest;  // made here, to time again

    const Driver& driver() const { return *loaded; }

    // A finding goes to the probe as soon as it is made, so that those
    // made before a crash are kept.
    void add(Finding f);
    void expect(bool ok, const std::string& failure);
    // Runs topic `index` with `checks` and adds its tally.
    void run(std::size_t index, const char* detail, const char* summary, const char* what, void (Checker::*checks)());

    // The next numbered step of the topic: false when an earlier worker
    // made it. `writes`: the read-back and channel of the output it writes
    // ("rsad 1"), which the check stops writing should the step fault.
    bool step(const std::string& writes = "");
    Result call(const host::catalogue::Function& f, const std::vector<Argument>& args);
    Result call(const std::string& name, const std::vector<Argument>& args);
    // call() in two halves: the step and the gate, then the timed call, for
    // a caller that must make the call alone (under hostile floating-point
    // settings, which the gate's comparisons would trip).
    bool may_call(const host::catalogue::Function& f, const std::vector<Argument>& args);
    Result timed_call(const host::catalogue::Function& f, const std::vector<Argument>& args);

    // The write gate: "" when `f` may be called with `args`, or why not.
    std::string refusal(const host::catalogue::Function& f, const std::vector<Argument>& args) const;
    // The output a write goes to, when it is a named one: its read-back
    // family and channel; nothing for a channel that does not exist.
    std::optional<std::pair<Channels, int>> written_output(const host::catalogue::Function& f,
                                                           const std::vector<Argument>& args) const;
    // What the read-back `read_back` of `channel` gave before any write.
    const SavedOutput* saved(const std::string& read_back, int channel) const;
    // Writes back every output as read at the start: as numbered calls
    // whose answers are findings, or (after a fault) as guarded calls alone.
    void put_back_outputs(bool numbered);

    // The functions `prefix` + each of `stems` that the library exports.
    std::vector<host::catalogue::Function> exported(const std::string& prefix, const std::vector<std::string>& stems) const;
    bool agree(double a, double b) const;
    std::string tolerance_text() const;

    // The topics, in checks.cpp, outputs.cpp and load.cpp.
    void exports();
    void aliases();
    void stack_balance();
    void save_outputs();
    void texts();
    void inputs();
    void outputs();
    void error_values();
    void floating_point();
    void restore_outputs();
    void threads();
    void reload();
};

// The kind of the outputs a write stem (sa, sad, sb) or read-back stem
// (rsa, rsad, rsb) sets or reads.
Channels output_kind(const std::string& stem);
bool is_text(const host::catalogue::Function& f);
// sa, sad, sb and their flavours write an output.
bool writes(const host::catalogue::Function& f);
// A reading `f` gave, as a number (a text flavour's text read back).
std::optional<double> number_of(const host::catalogue::Function& f, const Result& v);
// A text result, read without trusting it.
std::string text_of(const Result& v);
// A value as `f` gives it: a text flavour, the "%f" text of the float.
std::string shown(const host::catalogue::Function& f, double value);
std::string shown(const host::catalogue::Function& f, const Result& v);
// Whether `v` is `want` in `f`'s form.
bool answers(const host::catalogue::Function& f, const Result& v, double want);
// "0.02 ms", "301 ms".
std::string milliseconds_text(double ms);

}  // namespace fictif::probe

#endif
