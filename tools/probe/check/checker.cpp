// The check's shared machinery: the numbered, timed calls and the findings.
#include "check/checker.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>

#include "driver/number_words.h"
#include "fictif.h"
#include "isolation/isolation.h"
#include "safe_read.h"

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;
using Clock = std::chrono::steady_clock;

const ChannelKind& kind_of(Channels kind)
{
    return *std::find_if(channel_kinds.begin(), channel_kinds.end(), [&](const ChannelKind& k) { return k.kind == kind; });
}

// The read-back that gives an output in the unit of the write `stem`.
std::string read_back_of(const std::string& stem) { return stem == "sa" ? "rsa" : stem == "sad" ? "rsad" : "rsb"; }

// What a fault report gives back: the output a call writes ("rsad 1" or
// "") and where the work goes on.
std::string resume_text(const std::string& written, const TopicProgress& next)
{
    std::string text = written;
    text += '|';
    text += encode_progress(next);
    return text;
}

}  // namespace

Channels output_kind(const std::string& stem)
{
    return stem == "sb" || stem == "rsb" ? Channels::Relays : Channels::AnalogOutputs;
}
bool is_text(const Function& f) { return f.flavour == catalogue::Flavour::Text; }
bool writes(const Function& f) { return f.stem[0] == 's'; }
std::string text_of(const Result& v)
{
    const auto t = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
    return !v || !v->text ? "(null)" : !t ? "(unreadable)" : t->terminated ? t->text : "(unterminated)";
}
std::string shown(const Function& f, double value) { return is_text(f) ? text_flavour_answer(value) : format_double(value); }
std::string shown(const Function& f, const Result& v) { return is_text(f) ? text_of(v) : format_double(v->number()); }
bool answers(const Function& f, const Result& v, double want) { return is_text(f) ? text_of(v) == text_flavour_answer(want) : v->number() == want; }
std::optional<double> number_of(const Function& f, const Result& v)
{
    if (!v) return std::nullopt;
    if (!is_text(f)) return v->number();
    return read_double(text_of(v));
}
std::string milliseconds_text(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms < 1 ? "%.3f ms" : ms < 10 ? "%.2f ms" : "%.0f ms", ms);
    return text;
}

void Checker::add(Finding f)
{
    if (skipping) return;  // made by the worker that made the call
    isolation::report({"finding", encode_finding(f)});
}

void Checker::expect(bool ok, const std::string& failure)
{
    if (skipping) return;
    if (!ok) add({false, topic, failure});
    ++(ok ? state.progress.passed : state.progress.failed);
}

void Checker::run(std::size_t index, const char* detail, const char* summary_name, const char* what, void (Checker::*checks)())
{
    auto& p = state.progress;
    if (p.topic != index) p = topic_start(index);
    topic = detail;
    summary = summary_name;
    not_checked = "the library has none of these operations";
    tally.reset();
    quiet_when_unchecked = false;
    calls = 0;
    resume_from = p.next_call;
    slowest.reset();
    isolation::report({"topic", std::to_string(index)});
    // A fault outside a call goes on with the next topic.
    isolation::set_resume_point(resume_text("", topic_start(index + 1)));
    (this->*checks)();
    skipping = false;

    // A call may have been slow because the machine was busy: the slowest
    // is timed once again (a write with the same value, which the gate let
    // through), and counts as slow only if it stays so.
    if (slowest && p.slowest_ms > options.slow_ms && refusal(slowest->first, slowest->second).empty()) {
        TopicProgress after = p;
        after.next_call = calls;
        isolation::set_resume_point(resume_text("", after));
        {
            const auto start = Clock::now();
            driver().call(slowest->first, slowest->second);
            p.slowest_ms = std::min(p.slowest_ms, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (p.slowest_ms <= options.slow_ms) p.slow_calls = 0;
    }
    const std::string slowest_text = p.slowest_ms >= 0 ? " (slowest call " + p.slowest_call + ", " + milliseconds_text(p.slowest_ms) + ")" : "";
    if (p.slow_calls > 0) {
        add({false, topic, std::to_string(p.slow_calls) + " call" + (p.slow_calls == 1 ? "" : "s") + " took more than " +
                               milliseconds_text(options.slow_ms) + " (--slow); the slowest, " + p.slowest_call + ", took " +
                               milliseconds_text(p.slowest_ms)});
        ++p.failed;
    }
    const int counted = p.passed + p.failed;
    if (tally) {
        tally->detail += slowest_text;
        add(*tally);
    } else if (counted == 0) {
        if (!quiet_when_unchecked) add({true, summary, "not checked: " + not_checked, false, true});
    } else {
        add({p.failed == 0, summary, std::to_string(p.passed) + " of " + std::to_string(counted) + " " + what + slowest_text, true, true});
    }
    p = topic_start(index + 1);
}

bool Checker::step(const std::string& written)
{
    const std::size_t index = calls++;
    skipping = index < resume_from;
    if (skipping) return false;
    TopicProgress next = state.progress;
    next.next_call = index + 1;
    ++next.failed;  // the step that faulted
    isolation::set_resume_point(resume_text(written, next));
    return true;
}

Result Checker::call(const Function& f, const std::vector<Argument>& args)
{
    return may_call(f, args) ? timed_call(f, args) : std::nullopt;
}

bool Checker::may_call(const Function& f, const std::vector<Argument>& args)
{
    const auto output = written_output(f, args);
    if (!step(output ? kind_of(output->first).value_stems[0] + " " + std::to_string(output->second) : "")) return false;
    if (const std::string why = refusal(f, args); !why.empty()) {
        not_checked = why;
        return false;
    }
    return true;
}

Result Checker::timed_call(const Function& f, const std::vector<Argument>& args)
{
    const auto start = Clock::now();
    Result v = driver().call(f, args);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto& p = state.progress;
    if (v && ms > options.slow_ms) ++p.slow_calls;
    if (v && ms > p.slowest_ms) {
        p.slowest_ms = ms;
        p.slowest_call = format_call(f, args);
        slowest.emplace(f, args);
    }
    return v;
}

Result Checker::call(const std::string& name, const std::vector<Argument>& args)
{
    const auto f = catalogue::find(name);
    return f ? call(*f, args) : std::nullopt;
}

std::optional<std::pair<Channels, int>> Checker::written_output(const Function& f, const std::vector<Argument>& args) const
{
    if (!writes(f) || args.empty()) return std::nullopt;
    const Channels kind = output_kind(f.stem);
    const int count = channels.count(kind) ? channels.at(kind) : 0;
    double channel = args[0].number;
    if (f.args[0] == catalogue::Kind::Text) {
        // A driver may read a channel text carelessly ("nan" as 0): any
        // text that is not a whole number may reach channel 0.
        const auto n = read_double(args[0].text);
        channel = n && std::isfinite(*n) && *n == std::trunc(*n) ? *n : 0;
    }
    if (!std::isfinite(channel)) return std::nullopt;  // a double flavour's hostile channel
    if (!(channel >= 0 && channel < count)) return std::nullopt;
    return std::pair{kind, static_cast<int>(channel)};
}

const SavedOutput* Checker::saved(const std::string& read_back, int channel) const
{
    for (const auto& o : state.outputs)
        if (o.read_back == read_back && o.channel == channel) return &o;
    return nullptr;
}

std::string Checker::refusal(const Function& f, const std::vector<Argument>& args) const
{
    if (!writes(f)) return "";
    if (!options.exercise_outputs) return "writes outputs (--exercise-outputs)";
    const auto output = written_output(f, args);
    if (!output) return "";  // no output behind the channel
    const auto [kind, channel] = *output;
    bool read_first = false;
    for (const auto& stem : kind_of(kind).value_stems) {
        const SavedOutput* s = saved(stem, channel);
        if (!s) continue;
        if (s->faulted) return "an output whose write crashed or hung is not written again";
        if (!s->value) return "an output whose read-back gave no answer is not written";
        read_first = true;
    }
    if (!read_first) return "an output that was not read back first is not written";
    if (options.hostile_outputs) return "";
    const auto value = f.args[1] == catalogue::Kind::Text ? read_double(args[1].text) : std::optional<double>(args[1].number);
    const SavedOutput* own = saved(read_back_of(f.stem), channel);
    if (value && own && own->value && *value == *own->value) return "";
    if (value && f.stem == "sad" && options.output_min <= *value && *value <= options.output_max) return "";
    return "values other than the outputs' own (--output-range, --hostile-outputs)";
}

void Checker::put_back_outputs(bool numbered)
{
    for (const auto& o : state.outputs) {
        const std::string write_stem = o.read_back == "rsa" ? "sa" : o.read_back == "rsad" ? "sad" : "sb";
        const auto f = driver().exported("std" + write_stem);
        if (!f) continue;
        const std::vector<Argument> args = {o.channel, o.value ? *o.value : 0};
        if (numbered) {
            const Result v = call(*f, args);
            if (v) expect(v->number() != error_value(*f), format_call(*f, args) + " gave no answer: not put back");
        } else if (o.value && !o.faulted && refusal(*f, args).empty()) {
            // Where the fault left the work: the same call, with this
            // output no more written should its write fault.
            TopicProgress same = state.progress;
            ++same.failed;
            isolation::set_resume_point(resume_text(kind_of(output_kind(o.read_back)).value_stems[0] + " " + std::to_string(o.channel), same));
            driver().call(*f, args);
        }
    }
}

std::vector<Function> Checker::exported(const std::string& prefix, const std::vector<std::string>& stems) const
{
    std::vector<Function> found;
    for (const auto& stem : stems)
        if (const auto f = driver().exported(prefix + stem)) found.push_back(*f);
    return found;
}

bool Checker::agree(double a, double b) const
{
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    const double bound = options.absolute_tolerance + options.relative_tolerance * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= bound;
}

std::string Checker::tolerance_text() const
{
    if (options.absolute_tolerance == 0 && options.relative_tolerance == 0) return "";
    return " (beyond the tolerance " + format_double(options.absolute_tolerance) + "," + format_double(options.relative_tolerance) + ")";
}

}  // namespace fictif::probe
