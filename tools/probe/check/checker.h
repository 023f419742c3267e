// The worker's side of fictif-probe check: what every topic shares. The
// topics are its members; each of their driver calls goes through the gate
// (check/gate.h), and call() adds what every topic finds in an answer: a
// NaN, which no host may be handed.
#ifndef FICTIF_PROBE_CHECKER_H
#define FICTIF_PROBE_CHECKER_H

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check/findings.h"
#include "check/gate.h"
#include "check/slow_calls.h"
#include "driver/format.h"

namespace fictif::probe {

// A busy machine holds a call back now and then: so many slow calls of a
// topic, each fast when timed again and at no fixed interval, are its
// doing. More are the device's.
constexpr int kMostBusyMachineSlowCalls = 3;

struct Checker : Gate {
    using Gate::Gate;

    std::string topic;                 // the detail a failure names
    std::string summary;               // the topic's name in its tally
    std::string not_checked;           // why a topic checked nothing, when not for want of operations
    std::optional<Finding> tally;      // a topic's own tally, instead of the count
    bool quiet_when_unchecked = false; // a topic that checked nothing says nothing
    std::set<std::string> nan_found;   // calls whose NaN is a finding already

    // A finding goes to the probe as soon as it is made, so that those
    // made before a crash are kept.
    void add(Finding f);
    void expect(bool ok, const std::string& failure);
    // Runs topic `index` with `checks` and adds its tally.
    void run(std::size_t index, const char* detail, const char* summary, const char* what, void (Checker::*checks)());

    // Gate::call(), and a finding when the answer is NaN (unless the call
    // was given one): never an item of the topic's tally.
    Result call(const host::catalogue::Function& f, const std::vector<Argument>& args, const Around& around = {});
    Result call(const std::string& name, const std::vector<Argument>& args);

    // What the device says of itself, for a finding about calls that gave
    // no answer: `; stddetail() gives "..."`, or "" when it says nothing.
    std::string device_says() const;
    // The topic's slow calls, as a finding of their own: never an item of
    // the topic's tally. A few slow calls are timed again first, and are
    // none if each is fast then (the machine was busy): what the tally
    // then notes (", then 0.020 ms timed again").
    std::string report_slow_calls_noting();
    // That note, when the topic's slow calls were the machine's doing.
    std::optional<std::string> busy_machine_note();

    bool agree(double a, double b) const;
    std::string tolerance_text() const;

    // The topics, in checks.cpp, outputs.cpp, load.cpp and timing.cpp.
    void device();
    void exports();
    void aliases();
    void stack_balance();
    void read_backs();
    void texts();
    void inputs();
    void outputs();
    void error_values();
    void floating_point();
    void restore_outputs();
    void threads();
    void reload();
    void timing();
};

bool is_text(const host::catalogue::Function& f);
// A reading `f` gave, as a number (a text flavour's text read back).
std::optional<double> number_of(const host::catalogue::Function& f, const Result& v);
// A text result, read without trusting it; as the library's bytes, and
// as UTF-8 for a message.
std::string text_of(const Result& v);
std::string shown_text(const Result& v);
// A value as `f` gives it: a text flavour, the "%f" text of the float.
std::string shown(const host::catalogue::Function& f, double value);
std::string shown(const host::catalogue::Function& f, const Result& v);
// Whether `v` is `want` in `f`'s form.
bool answers(const host::catalogue::Function& f, const Result& v, double want);
// Whether `v`, a result of `f`, is NaN: a double, or a text flavour's text
// of one ("nan", "-nan").
bool is_nan_answer(const host::catalogue::Function& f, const Result& v);

}  // namespace fictif::probe

#endif
