// The check's topics of the outputs: every output is read back first (a
// device answers for each kind of channel it names); with
// --exercise-outputs what they held is kept, they are written only with
// what the gate lets through, judged by the output's own contract, and put
// back as they were at the end.
#include <cmath>
#include <map>

#include "check/check_rules.h"
#include "check/checker.h"
#include "isolation/isolation.h"

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;

const char* kind_words(Channels kind) { return kind == Channels::Relays ? "relays" : "analog outputs"; }

}  // namespace

void Checker::read_backs()
{
    quiet_when_unchecked = true;
    int answered = 0, asked = 0;
    std::vector<std::string> unsaved;
    const std::string allowed = options.allow_no_answer ? " (--allow-no-answer)" : "";
    for (const Channels kind : {Channels::AnalogOutputs, Channels::Relays}) {
        int kind_asked = 0, kind_answered = 0;
        for (const auto& stem : kind_of(kind).value_stems) {
            const auto f = exported("std" + stem);
            for (int ch = 0; f && ch < channels[kind]; ++ch) {
                const Result v = call(*f, {ch});
                if (!v) continue;
                ++kind_asked;
                SavedOutput o{stem, ch, std::nullopt, false};
                if (const double n = v->number(); n != error_value(*f) && std::isfinite(n)) o.value = n;
                if (o.value) ++kind_answered;
                else unsaved.push_back(format_call(*f, {ch}));
                if (!options.exercise_outputs) continue;
                state.outputs.push_back(o);
                isolation::report({"saved", encode_output(o)});
            }
        }
        asked += kind_asked;
        answered += kind_answered;
        if (kind_asked > 0 && kind_answered == 0)
            expect(options.allow_no_answer, "0 of " + std::to_string(kind_asked) + " read-backs of the " + kind_words(kind) +
                                                " answered: the device gave no answer" + allowed + device_says());
    }
    if (asked == 0) return;
    const bool ok = state.progress.failed == 0;
    if (!options.exercise_outputs) {
        tally = Finding{ok, summary, std::to_string(answered) + " of " + std::to_string(asked) + " read-backs of the outputs answered", true, true};
        return;
    }
    tally = Finding{ok, summary, std::to_string(answered) + " read-backs kept before any write, to put back at the end", true, true};
    if (!unsaved.empty()) {
        std::string names;
        for (const auto& u : unsaved) names += (names.empty() ? "" : ", ") + u;
        add({true, topic, "not saved, so never written: " + names + " gave no answer", false});
    }
}

void Checker::outputs()
{
    not_checked = "the library writes and reads back no output";
    const bool ranged = options.output_min <= options.output_max;
    const double span = options.output_max - options.output_min;
    // Each analog output's resolution within --output-range, as measured
    // by the first write of a double that the range lets through.
    std::map<int, std::optional<double>> resolution;
    for (const auto& w : rules::analog_writes) {
        const auto read = exported("std" + w.read_back);
        for (const std::string p : {"std", "c"}) {
            const auto f = exported(p + w.stem);
            for (int ch = 0; f && read && ch < channels[Channels::AnalogOutputs]; ++ch) {
                // The table's value where the gate lets it through; else the
                // middle of --output-range, or the output's own.
                double asked = w.value;
                if (!refusal(*f, {ch, asked}).empty()) {
                    const SavedOutput* own = saved(w.read_back, ch);
                    if (ranged && f->stem == "sad") asked = (options.output_min + options.output_max) / 2;
                    else if (own && own->value) asked = *own->value;
                }
                const std::vector<Argument> args = {ch, asked};
                const Result answer = call(*f, args);
                // A text answer lives until the next call: read it now.
                const bool answer_nan = is_nan_answer(*f, answer);
                const std::optional<double> got = number_of(*f, answer);
                const std::string answer_text = answer ? shown(*f, answer) : "";
                const bool answered_as_asked = answer && answers(*f, answer, asked);
                const Result back = call(*read, {ch});
                // Written again, what it reads back changes nothing.
                const double stored = back ? back->number() : asked;
                const std::vector<Argument> again_args = {ch, stored};
                const Result again = call(*f, again_args);
                const Result back_again = call(*read, {ch});
                // Within the range, what it stores is within its resolution
                // of what was asked: the smallest change of what it stores
                // that writes of the value plus half the range, a quarter,
                // ... make (the first write of a double within the range
                // measures it, for every flavour).
                const bool in_range = ranged && f->stem == "sad" && options.output_min <= asked && asked <= options.output_max;
                if (in_range && !options.exact_outputs && !resolution.count(ch)) {
                    const double direction = asked + span / 2 <= options.output_max ? 1 : -1;
                    std::vector<double> answers_near;
                    bool all_made = true;
                    for (int k = 1; k <= rules::kResolutionWrites; ++k) {
                        const Result v = call(*f, {ch, asked + direction * span * std::ldexp(1.0, -k)});
                        const auto n = number_of(*f, v);
                        all_made = all_made && v;
                        if (n && !std::isnan(*n) && *n != error_value(*f)) answers_near.push_back(*n);
                    }
                    auto& r = resolution[ch];
                    if (all_made && back) {
                        const double at = back->number();
                        for (const double n : answers_near)
                            if (n != at && (!r || std::fabs(n - at) < *r)) r = std::fabs(n - at);
                        if (!r) r = 0.0;  // no write changed what it stores
                    }
                }
                if (!answer || !back || answer_nan || is_nan_answer(*read, back)) continue;
                const std::string made = format_call(*f, args);
                if (!got || *got == error_value(*f)) {
                    expect(false, made + " gave no answer" + device_says());
                    continue;
                }
                if (options.exact_outputs) {
                    expect(answered_as_asked, made + " gives " + answer_text + ", not " + shown(*f, asked) + " (--exact-outputs)");
                    expect(agree(stored, asked), format_call(*read, {ch}) + " reads back " + format_double(stored) + ", not " +
                                                     format_double(asked) + ", after " + f->name + tolerance_text() + " (--exact-outputs)");
                    continue;
                }
                // A text flavour answers the float's "%f" text of what it stores.
                const bool same = is_text(*f) && options.absolute_tolerance == 0 && options.relative_tolerance == 0
                                      ? answer_text == text_flavour_answer(stored)
                                      : agree(is_text(*f) ? static_cast<float>(stored) : stored, *got);
                expect(same, made + " answers " + answer_text + ", but " + format_call(*read, {ch}) + " reads back " +
                                 format_double(stored) + tolerance_text());
                if (!same) continue;  // what it stores is not what it answers: nothing more to judge
                if (again && back_again)
                    expect(agree(back_again->number(), stored), "writing back what " + format_call(*read, {ch}) + " read, " +
                                                                    format_call(*f, again_args) + ", changes it to " +
                                                                    format_double(back_again->number()) + tolerance_text());
                const auto measured = resolution.find(ch);
                const double off = std::fabs(stored - asked);
                if (!in_range || off == 0 || measured == resolution.end() || !measured->second) continue;
                const double step = *measured->second;
                if (step == 0) {
                    expect(false, "no write within --output-range changes what " + format_call(*read, {ch}) + " reads back from " +
                                      format_double(stored) + ", after " + made);
                    continue;
                }
                expect(off <= step * (1 + 1e-9), made + " stores " + format_double(stored) + ", farther from " + format_double(asked) +
                                                     " than the output's resolution there (" + format_double(step) + ")");
            }
        }
    }
    for (const auto& w : rules::relay_writes) {
        const auto read = exported("std" + w.read_back);
        for (const std::string p : {"std", "c"}) {
            const auto f = exported(p + w.stem);
            for (int ch = 0; f && read && ch < channels[Channels::Relays]; ++ch) {
                // The table's value where the gate lets it through; else the
                // relay's own.
                std::vector<Argument> args = {ch, w.value};
                double returns = w.returns, reads = w.reads;
                if (!refusal(*f, args).empty()) {
                    if (const SavedOutput* own = saved(w.read_back, ch); own && own->value) {
                        returns = *own->value;
                        reads = returns != 0;
                    }
                    args = {ch, returns};
                }
                const Result returned = call(*f, args);
                if (returned)
                    expect(answers(*f, returned, returns), format_call(*f, args) + " gives " + shown(*f, returned) + ", not " + shown(*f, returns));
                const Result back = call(*read, {ch});
                if (!returned || !back) continue;
                const double got = back->number();
                expect(got == reads, format_call(*read, {ch}) + " reads back " + format_double(got) + ", not " + format_double(reads) + ", after " +
                                         (w.shown_with_value ? format_call(*f, args) : f->name));
            }
        }
    }
}

void Checker::restore_outputs()
{
    quiet_when_unchecked = true;
    if (!options.exercise_outputs) return;
    for (const auto& o : state.outputs) {
        const auto f = exported("std" + write_of(o.read_back));
        if (!f) continue;
        const std::vector<Argument> args = {o.channel, o.value ? *o.value : 0};
        const Result v = call(*f, args);
        if (v) expect(v->number() != error_value(*f), format_call(*f, args) + " gave no answer: not put back" + device_says());
    }
    const auto& p = state.progress;
    if (p.failed == 0 && p.passed > 0)
        tally = Finding{true, summary, "restored: " + std::to_string(p.passed) + " of " + std::to_string(p.passed) +
                                           " outputs put back as read at the start", true, true};
}

}  // namespace fictif::probe
