// What the check's topics share: findings, tallies, the NaN every call may
// give, slow calls, and how answers are read and shown.
#include "check/checker.h"

#include <algorithm>
#include <cmath>

#include "cp1252.h"
#include "driver/number_words.h"
#include "isolation/isolation.h"
#include "safe_read.h"

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;

// Whether a call was given a NaN: a write that stores what it is given
// may then answer one.
bool given_nan(const Function& f, const std::vector<Argument>& args)
{
    // Stops at the shorter of the two lists. A text argument is judged by the number it reads as,
    // since a text flavour takes its value in that form.
    for (std::size_t i = 0; i < args.size() && i < f.args.size(); ++i) {
        if (f.args[i] == catalogue::Kind::Double && std::isnan(args[i].number)) return true;
        if (f.args[i] == catalogue::Kind::Text) {
            const auto n = read_double(args[i].text);
            if (n && std::isnan(*n)) return true;
        }
    }
    return false;
}

}  // namespace

bool is_text(const Function& f) { return f.flavour == catalogue::Flavour::Text; }
std::string text_of(const Result& v)
{
    const auto t = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
    // Each way of having no text gives a fixed text in parentheses, so callers can compare and
    // show the result without a test of their own. The null test comes before that of t, which is
    // empty in that case too. An unterminated text is replaced as a whole, not shown cut off.
    return !v || !v->text ? "(null)" : !t ? "(unreadable)" : t->terminated ? t->text : "(unterminated)";
}
std::string shown_text(const Result& v) { return host::utf8_from_cp1252(text_of(v)); }
std::string shown(const Function& f, double value) { return is_text(f) ? text_flavour_answer(value) : format_double(value); }
// For a flavour other than text, v must hold a result, as it is dereferenced here; only a text
// flavour takes an empty one. The same holds for answers() below.
std::string shown(const Function& f, const Result& v) { return is_text(f) ? shown_text(v) : format_double(v->number()); }
// A text must match to the byte: a driver that writes "2.5" where the flavour's form is "2.500000"
// does not answer 2.5.
bool answers(const Function& f, const Result& v, double want) { return is_text(f) ? text_of(v) == text_flavour_answer(want) : v->number() == want; }
std::optional<double> number_of(const Function& f, const Result& v)
{
    if (!v) return std::nullopt;
    if (!is_text(f)) return v->number();
    return read_double(text_of(v));
}
// Goes by the kind of the result, not the flavour, so a channel's name that happens to read "nan"
// is not taken for one.
bool is_nan_answer(const Function& f, const Result& v)
{
    if (!v) return false;
    if (f.result == catalogue::Kind::Double) return std::isnan(v->d);
    if (f.result != catalogue::Kind::Text) return false;
    const std::string t = text_of(v);
    return t == "nan" || t == "-nan";
}

void Checker::add(Finding f)
{
    if (skipping_) return;  // made by the worker that made the call
    isolation::report({"finding", encode_finding(f)});
}

void Checker::expect(bool ok, const std::string& failure)
{
    if (skipping_) return;
    if (!ok) add({false, topic, failure});
    // The counts live in the progress handed from worker to worker, so a resumed topic counts on
    // from them; while skipping, nothing is counted a second time.
    ++(ok ? state.progress.passed : state.progress.failed);
}

Result Checker::call(const Function& f, const std::vector<Argument>& args, const Around& around)
{
    Result v = Gate::call(f, args, around);
    if (!skipping_ && is_nan_answer(f, v) && !given_nan(f, args)) {
        // The formatted call is the key, so the same call with the same arguments gives one
        // finding however often it answers NaN.
        const std::string made = format_call(f, args);
        // A finding of its own, not an item of the topic's tally, which
        // counts what the topic is about.
        if (nan_found.insert(made).second)
            add({false, topic, made + " gives " + shown(f, v) + ": a driver answers a number or its error value, never NaN"});
    }
    return v;
}

Result Checker::call(const std::string& name, const std::vector<Argument>& args)
{
    // An unknown name gives an empty result, which a caller cannot tell from a call that was not
    // made.
    const auto f = catalogue::find(name);
    return f ? call(*f, args) : std::nullopt;
}

std::string Checker::device_says() const
{
    // Kept out of the topic's numbering: whether it is made depends on earlier answers, and a
    // number would shift those of the calls after it from one worker to the next.
    const Result v = call_unnumbered("stddetail", {});
    if (!v || !v->text) return "";
    const std::string said = shown_text(v);
    return said.empty() ? "" : "; stddetail() gives \"" + said + "\"";
}

void Checker::run(std::size_t index, const char* detail, const char* summary_name, const char* what, void (Checker::*checks)())
{
    auto& p = state.progress;
    // Progress that already names this topic comes from an earlier worker and is kept, with its
    // counts and next_call; otherwise the topic starts from zero.
    if (p.topic != index) p = topic_start(index);
    topic = detail;
    // These members outlive a topic, so each is set back before the checks, which may then change
    // them for their own tally.
    summary = summary_name;
    not_checked = "the library has none of these operations";
    tally.reset();
    quiet_when_unchecked = false;
    start_numbering(p.next_call);
    isolation::report({"topic", std::to_string(index)});
    // A fault outside a call goes on with the next topic.
    resume_after(topic_start(index + 1));
    (this->*checks)();
    // A topic whose last call faulted can end while still skipping, and add() would then drop the
    // tally below.
    skipping_ = false;

    // The parenthesis stays open so that the note on repeated calls can follow inside it: "
    // (slowest call stdea(0), 9.000 ms, then 0.020 ms timed again)".
    std::string slowest_text = p.slowest_ms >= 0 ? " (slowest call " + p.slowest_call + ", " + milliseconds_text(p.slowest_ms) : "";
    if (checks != &Checker::timing) {
        slowest_text += report_slow_calls_noting();
    }
    if (!slowest_text.empty()) slowest_text += ")";
    const int counted = p.passed + p.failed;
    // A tally set by the topic replaces the count. Without one, no expectation counted means "not
    // checked", with the gate's refusal preferred as the reason; otherwise 3 passed and 1 failed
    // give a failing "3 of 4".
    if (tally) {
        if (checks != &Checker::timing) tally->detail += slowest_text;
        add(*tally);
    } else if (counted == 0) {
        if (!quiet_when_unchecked) add({true, summary, "not checked: " + (refused().empty() ? not_checked : refused()), false, true});
    } else {
        add({p.failed == 0, summary, std::to_string(p.passed) + " of " + std::to_string(counted) + " " + what + slowest_text, true, true});
    }
    // Moves on only once the tally is sent; the run of the next index then finds its own fresh
    // progress here.
    p = topic_start(index + 1);
}

std::optional<std::string> Checker::busy_machine_note()
{
    const auto& p = state.progress;
    // The counts must agree: each slow call has to be in slow_made() to be timed again, and in
    // p.slow for its interval to be looked at.
    if (p.slow_calls == 0 || p.slow_calls > kMostBusyMachineSlowCalls || slow_made().size() != static_cast<std::size_t>(p.slow_calls) ||
        p.slow.size() != slow_made().size())
        return std::nullopt;
    // Three at a fixed interval are a stall that recurs.
    if (p.slow.size() >= 3) {
        bool fixed = true;
        // Compares each gap between call numbers with the first: 10, 20, 30 is fixed and gives no
        // note, while 10, 20, 35 goes on to be timed again. Two calls have a single gap, which
        // shows nothing.
        for (std::size_t i = 2; i < p.slow.size(); ++i) fixed = fixed && p.slow[i].index - p.slow[i - 1].index == p.slow[1].index - p.slow[0].index;
        if (fixed) return std::nullopt;
    }
    double slowest_again = 0;
    for (const auto& made : slow_made()) {
        const auto again = time_again(made.first, made.second);
        skipping_ = false;
        // One repeat that gives no time or is slow again is enough to hold all of the topic's slow
        // calls against the device.
        if (!again || *again > options.slow_ms) return std::nullopt;
        slowest_again = std::max(slowest_again, *again);
    }
    return ", then " + milliseconds_text(slowest_again) + " timed again";
}

std::string Checker::report_slow_calls_noting()
{
    const auto& p = state.progress;
    if (p.slow_calls == 0) return "";
    // Either the note goes into the tally or a finding is made, not both; after a finding the
    // tally gets no addition.
    if (const auto note = busy_machine_note()) return *note;
    add({false, "timing", summary + ": " + slow_calls_text(p.slow_calls, p.timed, options.slow_ms, p.slow) + "; the longest, " +
                              p.slowest_call + ", took " + milliseconds_text(p.slowest_ms) + " (--slow)"});
    return "";
}

bool Checker::agree(double a, double b) const
{
    // Settles equal infinities, whose difference is NaN and would fail the comparison below. A NaN
    // agrees with nothing, itself included.
    if (a == b) return true;
    // With tolerances 0.5 and 0.01, the readings 100 and 101 may differ by 0.5 + 0.01 × 101 =
    // 1.51, so they agree.
    const double bound = options.absolute_tolerance + options.relative_tolerance * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= bound;
}

std::string Checker::tolerance_text() const
{
    if (options.absolute_tolerance == 0 && options.relative_tolerance == 0) return "";
    return " (beyond the tolerance " + format_double(options.absolute_tolerance) + "," + format_double(options.relative_tolerance) + ")";
}

}  // namespace fictif::probe
