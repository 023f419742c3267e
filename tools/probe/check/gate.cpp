// The gate of the check's calls: numbering, the write gate, timing, and the
// driver's loads.
#include "check/gate.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "driver/format.h"
#include "driver/number_words.h"
#include "isolation/isolation.h"
#if defined(_WIN32) && defined(__i386__)
#include "measured_call.h"
#endif

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;
using Clock = std::chrono::steady_clock;

// What a fault report gives back: the output a call writes ("rsad 1" or
// "") and where the work goes on.
std::string resume_text(const std::string& written, const TopicProgress& next)
{
    // The bar is there even when no output is written: "rsad 1|" and the progress, or "|" and the
    // progress.
    std::string text = written;
    text += '|';
    text += encode_progress(next);
    return text;
}

}  // namespace

Channels output_kind(const std::string& stem)
{
    // Whatever is not a relay stem counts as analog, so callers pass only the stems of outputs.
    return stem == "sb" || stem == "rsb" ? Channels::Relays : Channels::AnalogOutputs;
}
bool writes(const Function& f) { return f.stem[0] == 's'; }
std::string read_back_of(const std::string& stem) { return stem == "sa" ? "rsa" : stem == "sad" ? "rsad" : "rsb"; }
std::string write_of(const std::string& read_back) { return read_back == "rsa" ? "sa" : read_back == "rsad" ? "sad" : "sb"; }
const ChannelKind& kind_of(Channels kind)
{
    // The search result is used without a test for the end: every kind passed in needs its entry
    // in channel_kinds.
    return *std::find_if(channel_kinds.begin(), channel_kinds.end(), [&](const ChannelKind& k) { return k.kind == kind; });
}

Gate::Gate(std::optional<Driver>& loaded, std::string path, CheckOptions o, CheckState s)
    : options(o), state(std::move(s)), loaded_(loaded), path_(std::move(path))
{
}

// Clears what belongs to one topic. The progress in `state` and the mark of an untimed next call
// are left as they are.
void Gate::start_numbering(std::size_t resume_from)
{
    resume_from_ = resume_from;
    calls_ = 0;
    skipping_ = false;
    refused_.clear();
    slow_made_.clear();
}

void Gate::resume_after(const TopicProgress& next) const { isolation::set_resume_point(resume_text("", next)); }

bool Gate::step(const std::string& written)
{
    // A skipped step takes its number too, which keeps the numbering equal between workers. With
    // resume_from_ at 3, steps 0, 1 and 2 return false and step 3 is the first to run.
    const std::size_t index = calls_++;
    skipping_ = index < resume_from_;
    if (skipping_) return false;
    // The resume point is set before the step runs, since a fault leaves no chance to do so
    // afterwards. It is a copy: state.progress gains no failure when the step returns.
    TopicProgress next = state.progress;
    next.next_call = index + 1;
    ++next.failed;  // the step that faulted
    isolation::set_resume_point(resume_text(written, next));
    return true;
}

Result Gate::invoke(const Function& f, const std::vector<Argument>& args) const
{
    return loaded_->call(f, args);
}

bool Gate::may_call(const Function& f, const std::vector<Argument>& args)
{
    const auto output = written_output(f, args);
    // The step is counted before the gate is asked, so a refused call uses up a number as well.
    // The output is named by the first value stem of its kind, whichever unit the write uses.
    if (!step(output ? kind_of(output->first).value_stems[0] + " " + std::to_string(output->second) : "")) return false;
    if (const std::string why = refusal(f, args); !why.empty()) {
        // A later call that is let through does not clear this; start_numbering() does.
        refused_ = why;
        return false;
    }
    return true;
}

Result Gate::call(const Function& f, const std::vector<Argument>& args, const Around& around)
{
    if (!may_call(f, args)) return std::nullopt;
    // may_call() has already moved calls_ past this call.
    const std::size_t index = calls_ - 1;
    Result v;
    const auto start = Clock::now();
    // The time measured includes whatever `around` does besides the call. If it never runs the
    // function it is given, `v` stays empty.
    if (around) around([&] { v = invoke(f, args); });
    else v = invoke(f, args);
    last_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The order matters: a call without a result returns before the exchange, so the mark set by
    // load() waits for the first call that gives one. last_ms_ is set in either case.
    if (!v || std::exchange(untimed_next_, false)) return v;
    auto& p = state.progress;
    ++p.timed;
    if (last_ms_ > options.slow_ms) {
        ++p.slow_calls;
        // slow_calls counts every slow call, while both lists stop at kMostSlowCallsKept. They can
        // differ: p.slow is part of the progress, slow_made_ holds only what this worker called.
        if (p.slow.size() < kMostSlowCallsKept) p.slow.push_back({index, last_ms_});
        if (slow_made_.size() < kMostSlowCallsKept) slow_made_.emplace_back(f, args);
    }
    if (last_ms_ > p.slowest_ms) {
        p.slowest_ms = last_ms_;
        p.slowest_call = format_call(f, args);
    }
    return v;
}

Result Gate::call(const std::string& name, const std::vector<Argument>& args)
{
    const auto f = catalogue::find(name);
    return f ? call(*f, args) : std::nullopt;
}

Result Gate::call_unnumbered(const Function& f, const std::vector<Argument>& args) const
{
    // Touches neither calls_, refused_ nor the progress, and sets no resume point.
    return refusal(f, args).empty() ? invoke(f, args) : std::nullopt;
}

Result Gate::call_unnumbered(const std::string& name, const std::vector<Argument>& args) const
{
    const auto f = catalogue::find(name);
    return f ? call_unnumbered(*f, args) : std::nullopt;
}

std::optional<std::string> Gate::convention_fault(const std::string& export_name, const Function& f, const std::vector<Argument>& sample)
{
#if defined(_WIN32) && defined(__i386__)
    const void* address = entry(export_name);
    // The entry is looked up first, so a name without an address takes no number.
    if (!address || !may_call(f, sample)) return std::nullopt;
    const isolation::GuardedCall guard(format_call(f, sample));
    return host::convention_fault(address, f, sample.empty() ? 0 : static_cast<int>(sample[0].number));
#else
    (void)export_name, (void)f, (void)sample;
    return std::nullopt;
#endif
}

std::optional<double> Gate::time_again(const Function& f, const std::vector<Argument>& args)
{
    // Takes a number like any call, but leaves last_ms_ and the topic's timing figures alone. The
    // result is dropped: a time comes back even when the call gave none.
    if (!may_call(f, args)) return std::nullopt;
    const auto start = Clock::now();
    invoke(f, args);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::optional<std::pair<Channels, int>> Gate::written_output(const Function& f, const std::vector<Argument>& args) const
{
    if (!writes(f) || args.empty()) return std::nullopt;
    const Channels kind = output_kind(f.stem);
    // A kind missing from the map has no channels, so count_channels() must have run before a
    // write is judged.
    const int count = channels.count(kind) ? channels.at(kind) : 0;
    double channel = args[0].number;
    if (f.args[0] == catalogue::Kind::Text) {
        // A driver may read a channel text carelessly ("nan" as 0): any
        // text that is not a whole number may reach channel 0.
        const auto n = read_double(args[0].text);
        // With 4 channels, "2" is channel 2, "1.5" and "abc" count as channel 0, and "7" stays 7
        // and is then found to be no output.
        channel = n && std::isfinite(*n) && *n == std::trunc(*n) ? *n : 0;
    }
    if (!std::isfinite(channel)) return std::nullopt;  // a double flavour's hostile channel
    if (!(channel >= 0 && channel < count)) return std::nullopt;
    // The range test above makes the cast fit an int. It drops a fraction: a numeric 1.5 is taken
    // as channel 1.
    return std::pair{kind, static_cast<int>(channel)};
}

const SavedOutput* Gate::saved(const std::string& read_back, int channel) const
{
    // The pointer goes into state.outputs and holds only until that vector changes.
    for (const auto& o : state.outputs)
        if (o.read_back == read_back && o.channel == channel) return &o;
    return nullptr;
}

std::string Gate::refusal(const Function& f, const std::vector<Argument>& args) const
{
    if (!writes(f)) return "";
    if (!options.exercise_outputs) return "writes outputs (--exercise-outputs)";
    const auto output = written_output(f, args);
    if (!output) return "";  // no output behind the channel
    const auto [kind, channel] = *output;
    bool read_first = false;
    // The output is looked up under each read-back of its kind, not just the one in the unit
    // written: a fault or a missing answer in one unit bars writes in all of them.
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
    // From here the value counts, in the unit of the write: it must equal exactly what that unit's
    // read-back gave. The range applies to "sad" alone, so with 1 to 2 allowed, 1.5 passes there
    // but not through "sa".
    const SavedOutput* own = saved(read_back_of(f.stem), channel);
    if (value && own && own->value && *value == *own->value) return "";
    if (value && f.stem == "sad" && options.output_min <= *value && *value <= options.output_max) return "";
    return "values other than the outputs' own (--output-range, --hostile-outputs)";
}

void Gate::put_back_outputs_alone()
{
    for (const auto& o : state.outputs) {
        const auto f = exported("std" + write_of(o.read_back));
        // The 0 only fills the argument when there is no value; the next line skips such an
        // output.
        const std::vector<Argument> args = {o.channel, o.value ? *o.value : 0};
        // The write gate holds here too: without --exercise-outputs nothing is put back, and an
        // output marked as faulted under another unit is left alone.
        if (!f || !o.value || o.faulted || !refusal(*f, args).empty()) continue;
        // Where the fault left the work: the same call, with this output
        // no more written should its write fault.
        TopicProgress same = state.progress;
        ++same.failed;
        isolation::set_resume_point(resume_text(kind_of(output_kind(o.read_back)).value_stems[0] + " " + std::to_string(o.channel), same));
        call_unnumbered(*f, args);
    }
}

std::optional<catalogue::Function> Gate::exported(const std::string& name) const { return loaded_->exported(name); }

std::vector<Function> Gate::exported(const std::string& prefix, const std::vector<std::string>& stems) const
{
    // Keeps the order of `stems` and leaves out those the library does not export.
    std::vector<Function> found;
    for (const auto& stem : stems)
        if (const auto f = exported(prefix + stem)) found.push_back(*f);
    return found;
}

const void* Gate::entry(const std::string& name) const { return loaded_->library().symbol(name); }

void Gate::count_channels()
{
    for (const auto& kind : channel_kinds) {
        std::vector<std::string> names;
        for (const auto& stem : kind.name_stems) names.insert(names.end(), {"std" + stem, "c" + stem});
        // Unnumbered calls leave the topic's numbering where it was, so a count may come at any
        // point.
        channels[kind.kind] = count_named_channels(names, [&](const Function& f, const std::vector<Argument>& args) {
            return call_unnumbered(f, args);
        });
    }
}

void Gate::unload(int cycle, int cycles)
{
    if (!step()) return;
    const isolation::GuardedCall guard("unloading " + path_ + " (unload " + std::to_string(cycle) + " of " + std::to_string(cycles) + ")");
    // The guard is made first so that it covers the unloading. Until load() runs, loaded_ is
    // empty, and invoke() must not be reached.
    loaded_.reset();
}

void Gate::load(int cycle, int cycles)
{
    if (!step()) return;
    const isolation::GuardedCall guard("loading " + path_ + " (load " + std::to_string(cycle) + " of " + std::to_string(cycles) + ")");
    // A cycle an earlier worker made returns above, and the driver this worker holds stays loaded.
    loaded_.emplace(path_);
    untimed_next_ = true;
}

// A Driver can be held although its load failed, so both are tested; load_error() then gives its
// reason.
bool Gate::is_loaded() const { return loaded_ && loaded_->loaded(); }
std::string Gate::load_error() const { return loaded_ ? loaded_->error() : ""; }

}  // namespace fictif::probe
