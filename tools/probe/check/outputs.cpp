// The check's topics that write outputs, with --exercise-outputs: the
// outputs are read back before the first write, written only with what
// the gate lets through, and put back as they were at the end.
#include <cmath>

#include "check/check_rules.h"
#include "check/checker.h"
#include "isolation/isolation.h"

namespace fictif::probe {

void Checker::save_outputs()
{
    quiet_when_unchecked = true;
    // Without --exercise-outputs nothing is read, and state.outputs gains no entry.
    if (!options.exercise_outputs) return;
    int kept = 0;
    std::vector<std::string> unsaved;
    for (const Channels kind : {Channels::AnalogOutputs, Channels::Relays}) {
        for (const auto& kinds : channel_kinds) {
            if (kinds.kind != kind) continue;
            for (const auto& stem : kinds.value_stems) {
                const auto f = driver().exported("std" + stem);
                for (int ch = 0; f && ch < channels[kind]; ++ch) {
                    const Result v = call(*f, {ch});
                    if (!v) continue;
                    SavedOutput o{stem, ch, std::nullopt, false};
                    // The isfinite() test is needed beside the comparison, since a NaN differs
                    // from any error value and would be kept as something to write back. An output
                    // that fails either test is still recorded, with no value.
                    if (const double n = v->number(); n != error_value(*f) && std::isfinite(n)) o.value = n;
                    state.outputs.push_back(o);
                    // Each read-back is reported before the next driver call, so a fault in that
                    // call does not lose it.
                    isolation::report({"saved", encode_output(o)});
                    if (o.value) ++kept;
                    else unsaved.push_back(format_call(*f, {ch}));
                }
            }
        }
    }
    if (kept == 0 && unsaved.empty()) return;
    tally = Finding{true, summary, std::to_string(kept) + " read-backs kept before any write, to put back at the end", true, true};
    if (!unsaved.empty()) {
        std::string names;
        for (const auto& u : unsaved) names += (names.empty() ? "" : ", ") + u;
        // This finding passes: an output that cannot be read is left alone, which is a notice and
        // not a failure.
        add({true, topic, "not saved, so never written: " + names + " gave no answer", false});
    }
}

void Checker::outputs()
{
    // Set beforehand as the reason to give should no write and read-back pair be found.
    not_checked = "the library writes and reads back no output";
    // A minimum above the maximum means that no range was given.
    const bool ranged = options.output_min <= options.output_max;
    for (const auto& w : rules::writes) {
        const auto read = driver().exported("std" + w.read_back);
        for (const std::string p : {"std", "c"}) {
            const auto f = driver().exported(p + w.stem);
            for (int ch = 0; f && read && ch < channels[w.kind]; ++ch) {
                // The table's value where the gate lets it through; else a
                // value within --output-range, or the output's own.
                std::vector<Argument> args = {ch, w.value};
                // The write's own answer and the later read-back are expected separately, because
                // they can differ for a relay.
                double returns = w.returns, reads = w.reads;
                if (!refusal(*f, args).empty()) {
                    const SavedOutput* own = saved(w.read_back, ch);
                    if (ranged && f->stem == "sad") {
                        // The middle of the range is used: 2 to 6 gives 4, expected both from the
                        // write and from the read-back.
                        returns = reads = (options.output_min + options.output_max) / 2;
                    } else if (own && own->value) {
                        returns = *own->value;
                        // A relay reads back as 0 or 1, so an own value of 5 is written as 5 and
                        // expected back as 1.
                        reads = w.kind == Channels::Relays ? (returns != 0) : returns;
                    }
                    args = {ch, returns};
                }
                const Result returned = call(*f, args);
                if (returned)
                    expect(answers(*f, returned, returns), format_call(*f, args) + " gives " + shown(*f, returned) + ", not " + shown(*f, returns));
                // The read-back is called even if the write gave no result, so that each channel
                // takes the same count of numbered calls in any worker. The pair is judged only
                // when both results are there.
                const Result back = call(*read, {ch});
                if (!returned || !back) continue;
                const double got = back->number();
                // Relays must match exactly; an analog value has to agree within the tolerances.
                expect(w.kind == Channels::Relays ? got == reads : agree(got, reads),
                       format_call(*read, {ch}) + " reads back " + format_double(got) + ", not " + format_double(reads) + ", after " +
                           (w.shown_with_value ? format_call(*f, args) : f->name) + tolerance_text());
            }
        }
    }
}

void Checker::restore_outputs()
{
    quiet_when_unchecked = true;
    if (!options.exercise_outputs) return;
    // True makes each write-back a numbered call with a finding, and the counts read below come
    // from those findings.
    put_back_outputs(true);
    const auto& p = state.progress;
    // With no failure, the number passed is also the total, so it fills both places: "6 of 6".
    // After a failure the usual count stands, and with nothing put back the topic stays quiet.
    if (p.failed == 0 && p.passed > 0)
        tally = Finding{true, summary, "restored: " + std::to_string(p.passed) + " of " + std::to_string(p.passed) +
                                           " outputs put back as read at the start", true, true};
}

}  // namespace fictif::probe
