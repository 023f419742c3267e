// The one way fictif-probe check calls a driver. The gate holds the driver
// and makes every call of the check: it numbers a topic's calls (so that
// after a fault the next worker goes on from the call after it), times
// them, and makes a call that writes an output only as --exercise-outputs,
// --output-range and --hostile-outputs allow. The topics derive from it and
// reach the driver through it alone: the driver is its private member.
#ifndef FICTIF_PROBE_GATE_H
#define FICTIF_PROBE_GATE_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_options.h"
#include "check/check_state.h"
#include "driver/channel_kinds.h"
#include "driver/driver.h"

namespace fictif::probe {

using Result = std::optional<host::Value>;

class Gate {
public:
    Gate(std::optional<Driver>& loaded, std::string path, CheckOptions options, CheckState state);

    CheckOptions options;
    CheckState state;                  // the outputs as found, and the topic's progress
    std::map<Channels, int> channels;  // named channels from 0, by kind

    // Runs a call the gate let through: `make` makes it, under settings of
    // the caller's (a Pascal host's floating-point settings).
    using Around = std::function<void(const std::function<void()>& make)>;

    // The topic's next numbered call, timed: nothing when an earlier worker
    // made it, when the write gate refuses it (refused() says why), or when
    // the library does not export `f`.
    Result call(const host::catalogue::Function& f, const std::vector<Argument>& args, const Around& around = {});
    Result call(const std::string& name, const std::vector<Argument>& args);
    // How long the last numbered call took, in ms; the first slow calls of
    // the topic made by this worker, to time again.
    double last_ms() const { return last_ms_; }
    using Made = std::pair<host::catalogue::Function, std::vector<Argument>>;
    const std::vector<Made>& slow_made() const { return slow_made_; }
    // A call outside the numbering, let through the write gate alike, that
    // records nothing: many threads may make it at once, and it may come
    // between two numbered calls without moving them (the device's detail
    // for a finding, the put-back after a fault).
    Result call_unnumbered(const host::catalogue::Function& f, const std::vector<Argument>& args) const;
    Result call_unnumbered(const std::string& name, const std::vector<Argument>& args) const;
    // The topic's next numbered call of the entry `export_name` (`f`, by a
    // plain or decorated name) with sample arguments, made to measure its
    // calling convention: how it breaks it, "" when it keeps it; nothing
    // when not made.
    std::optional<std::string> convention_fault(const std::string& export_name, const host::catalogue::Function& f,
                                                const std::vector<Argument>& sample);
    // `call` once more, numbered but not recorded among the topic's calls:
    // how long it took then, in ms; nothing when not made.
    std::optional<double> time_again(const host::catalogue::Function& f, const std::vector<Argument>& args);

    // The next numbered step of the topic: false when an earlier worker
    // made it. `writes`: the read-back and channel of the output it writes
    // ("rsad 1"), which the check stops writing should the step fault.
    bool step(const std::string& writes = "");

    // The write gate: "" when `f` may be called with `args`, or why not.
    std::string refusal(const host::catalogue::Function& f, const std::vector<Argument>& args) const;
    // Why the gate last refused a call in this topic; "" when it did not.
    const std::string& refused() const { return refused_; }
    // The output a write goes to, when it is a named one: its read-back
    // family and channel; nothing for a channel that does not exist.
    std::optional<std::pair<Channels, int>> written_output(const host::catalogue::Function& f,
                                                           const std::vector<Argument>& args) const;
    // What the read-back `read_back` of `channel` gave before any write.
    const SavedOutput* saved(const std::string& read_back, int channel) const;
    // Writes back every output as read at the start, after a fault: guarded
    // calls alone, outside the numbering.
    void put_back_outputs_alone();

    // What the library exports, by name; its entry's address.
    std::optional<host::catalogue::Function> exported(const std::string& name) const;
    std::vector<host::catalogue::Function> exported(const std::string& prefix, const std::vector<std::string>& stems) const;
    const void* entry(const std::string& name) const;
    // Counts the named channels of every kind, with unnumbered calls.
    void count_channels();

    // The driver unloaded, then loaded again from its path, each a numbered
    // step (the next call is not timed); is_loaded() false, with why, when
    // the load failed.
    const std::string& path() const { return path_; }
    void unload(int cycle, int cycles);
    void load(int cycle, int cycles);
    bool is_loaded() const;
    std::string load_error() const;

protected:
    // Where the next worker goes on should a fault come outside a call.
    void resume_after(const TopicProgress& next) const;
    // Starts a topic: its calls are numbered from 0, those before
    // `resume_from` made by an earlier worker.
    void start_numbering(std::size_t resume_from);
    std::size_t resume_from_ = 0;  // calls of the topic before it were made by an earlier worker
    std::size_t calls_ = 0;        // calls numbered so far in the topic
    bool skipping_ = false;        // in calls an earlier worker made: their findings are made

private:
    bool may_call(const host::catalogue::Function& f, const std::vector<Argument>& args);
    // The one place the check calls the driver.
    Result invoke(const host::catalogue::Function& f, const std::vector<Argument>& args) const;

    std::optional<Driver>& loaded_;  // the reload topic loads it again
    std::string path_;
    std::string refused_;
    double last_ms_ = 0;
    std::vector<Made> slow_made_;
    // The first call after a load sets the device up (reads its script,
    // opens its link): it is not timed.
    bool untimed_next_ = false;
};

// The kind of the outputs a write stem (sa, sad, sb) or read-back stem
// (rsa, rsad, rsb) sets or reads.
Channels output_kind(const std::string& stem);
// sa, sad, sb and their flavours write an output.
bool writes(const host::catalogue::Function& f);
// The read-back that gives an output in the unit of the write `stem`, and
// the write of a read-back's unit.
std::string read_back_of(const std::string& write_stem);
std::string write_of(const std::string& read_back);
const ChannelKind& kind_of(Channels kind);

}  // namespace fictif::probe

#endif
