// The check's topics of the device's channels, names, texts, inputs, error
// values and floating point: each gives a finding for each failure and one
// tally.
#include <algorithm>
#include <climits>
#include <cmath>

#include "check/check_rules.h"
#include "check/checker.h"
#include "fp_traps.h"
#include "safe_read.h"

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;

// A text result, read without trusting it, or why it is none.
std::string text_fault(const Result& v)
{
    // A null pointer and an unreadable address both leave `t` empty, so the pointer itself is
    // tested first to tell them apart. The read is bounded by kTextBound, so a text with no end
    // cannot run on. An empty answer means no fault.
    const auto t = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
    if (!v || !v->text) return "a null pointer";
    if (!t) return "an unreadable address";
    return t->terminated ? "" : "a text not terminated within " + std::to_string(Driver::kTextBound) + " bytes";
}

// "a, b, c and 4 more".
std::string listed(const std::vector<std::string>& items)
{
    // Ten items give the first six and " and 4 more"; six or fewer are joined by commas with no
    // count after them.
    constexpr std::size_t kShown = 6;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i) text += (i ? ", " : "") + items[i];
    if (items.size() > kShown) text += " and " + std::to_string(items.size() - kShown) + " more";
    return text;
}

}  // namespace

// A device that names no channel of any kind cannot be used; when it says
// why in its detail (a script that does not load), it fails.
void Checker::device()
{
    const std::pair<Channels, const char*> words[] = {{Channels::AnalogInputs, "analog input"}, {Channels::AnalogOutputs, "analog output"},
                                                      {Channels::BinaryInputs, "binary input"}, {Channels::Relays, "relay"}};
    std::vector<std::string> named;
    for (const auto& [kind, word] : words)
        if (const int n = channels[kind]) named.push_back(std::to_string(n) + " " + word + (n == 1 ? "" : "s"));
    if (!named.empty()) {
        std::string text;
        for (std::size_t i = 0; i < named.size(); ++i) text += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
        tally = Finding{true, summary, text + " named", true, true};
        return;
    }
    const std::string says = device_says();
    not_checked = "the device names no channel of any kind";
    if (says.empty()) return;
    tally = Finding{options.allow_no_answer, summary,
                    "the device names no channel of any kind" + std::string(options.allow_no_answer ? " (--allow-no-answer)" : "") + says,
                    true, true};
}

void Checker::exports()
{
#ifdef _WIN32
    const bool decorated = true;
#else
    const bool decorated = false;  // ELF cannot export name@N
#endif
    const auto& class_names = catalogue::class_exports();
    for (const auto& name : catalogue::export_names(decorated)) {
        const bool of_class = std::find(class_names.begin(), class_names.end(), name) != class_names.end();
        if (!(of_class && options.host_profile)) expect(entry(name), "missing: " + name);
    }
}

void Checker::aliases()
{
    for (const auto& f : catalogue::functions()) {
        const void *plain = entry(f.name), *decorated = entry(f.decorated_name());
        if (f.convention == catalogue::Convention::Std && plain && decorated)
            expect(plain == decorated, f.decorated_name() + " is not the entry of " + f.name);
    }
}

void Checker::stack_balance()
{
#if defined(_WIN32) && defined(__i386__)
    for (const auto& name : catalogue::export_names(true)) {
        if (const auto f = catalogue::find(name); f && entry(name)) {
            // A write goes to channel -1, where no output is.
            std::vector<Argument> sample;
            for (std::size_t i = 0; i < f->args.size(); ++i) sample.push_back(i == 0 ? (writes(*f) ? -1 : 0) : 1);
            if (const auto fault = convention_fault(name, *f, sample)) expect(fault->empty(), name + " " + *fault);
        }
    }
#endif
}

void Checker::texts()
{
    // Channel -1, channels from 0 to 5 or to two past the most that a
    // kind names if that is more, and the largest channel.
    const int last_output = std::max(channels[Channels::AnalogOutputs], channels[Channels::Relays]);
    int most = 4;
    for (const auto& [kind, count] : channels) most = std::max(most, count);
    std::vector<int> tried = {-1};
    for (int ch = 0; ch <= most + 1; ++ch) tried.push_back(ch);
    tried.push_back(INT_MAX);
    for (const auto& f : catalogue::functions()) {
        if ((f.result != catalogue::Kind::Name && f.result != catalogue::Kind::Text) || !exported(f.name)) continue;
        for (const int ch : tried) {
            // Writes go to channels with no output behind them, where a
            // driver stores nothing; the outputs are checked apart.
            if (f.args.size() == 2 && ch >= 0 && ch <= last_output) continue;
            const std::vector<Argument> args(f.args.size(), ch);
            if (const Result v = call(f, args)) {
                const std::string fault = text_fault(v);
                expect(fault.empty(), f.name + "(" + (args.empty() ? "" : args[0].text) + ") returns " + fault);
            }
            if (args.empty()) break;
        }
    }
}

void Checker::inputs()
{
    // A reading that gives the error value gave no answer: it is counted
    // apart, and flavours that agree on it agree on nothing.
    int readings = 0, answered = 0, nans = 0;
    std::vector<std::string> silent;
    for (const std::string p : {"std", "c"}) {
        for (const auto& r : rules::readings) {
            const auto base = exported(p + r.stem);
            for (int ch = 0; base && ch < channels[r.kind]; ++ch) {
                const Result b = call(*base, {ch});
                // A NaN is a finding of its own, and agrees with nothing.
                const bool base_nan = is_nan_answer(*base, b);
                const bool base_answered = b && b->number() != error_value(*base);
                if (b && !base_nan) ++readings;
                if (base_nan) ++nans;
                if (b && !base_answered) silent.push_back(format_call(*base, {ch}));
                if (b && base_answered && !base_nan) {
                    ++answered;
                    expect(!r.zero_or_one || b->number() == 0 || b->number() == 1,
                           format_call(*base, {ch}) + " is " + format_double(b->number()) + ", not 0 or 1");
                }
                for (const auto& f : exported(p, r.flavours)) {
                    const Result v = call(f, {ch});
                    if (!v || !b || base_nan || is_nan_answer(f, v)) continue;  // made by an earlier worker, or faulted there; NaN
                    ++readings;
                    const auto got = number_of(f, v);
                    const bool flavour_answered = !(got && *got == error_value(f));
                    if (!base_answered) {
                        if (flavour_answered) expect(false, format_call(f, {ch}) + " gives " + shown(f, v) + ", " + format_call(*base, {ch}) + " gave no answer");
                        else silent.push_back(format_call(f, {ch}));
                        continue;
                    }
                    if (!flavour_answered) {
                        expect(false, format_call(f, {ch}) + " gave no answer, " + format_call(*base, {ch}) + " gave " + shown(*base, b->number()));
                        continue;
                    }
                    ++answered;
                    const double reading = b->number();
                    const bool ok = is_text(f) && options.absolute_tolerance == 0 && options.relative_tolerance == 0
                                        ? answers(f, v, reading)
                                        : got && agree(*got, is_text(f) ? static_cast<float>(reading) : reading);
                    expect(ok, format_call(f, {ch}) + " gives " + shown(f, v) + ", " + format_call(*base, {ch}) + " gave " +
                                   shown(*base, reading) + tolerance_text());
                }
            }
        }
    }
    if (readings == 0) {
        if (nans > 0) not_checked = "every reading gave NaN";
        return;
    }
    const std::string allowed = options.allow_no_answer ? " (--allow-no-answer)" : "";
    if (answered == 0) {
        tally = Finding{options.allow_no_answer && state.progress.failed == 0, summary,
                        "0 of " + std::to_string(readings) + " readings answered: the device gave no answer" + allowed + device_says(),
                        true, true};
        return;
    }
    if (!silent.empty())
        expect(options.allow_no_answer, std::to_string(silent.size()) + " of " + std::to_string(readings) +
                                            " readings gave no answer: " + listed(silent) + allowed + device_says());
}

void Checker::error_values()
{
    for (const std::string p : {"std", "c"}) {
        for (const auto& e : rules::error_values) {
            for (const auto& f : exported(p, e.stems)) {
                for (int ch : e.channels) {
                    ch = ch == rules::kFirstUnnamed ? channels[e.kind] : ch;
                    const Result v = call(f, f.args.size() == 2 ? std::vector<Argument>{ch, e.value} : std::vector<Argument>{ch});
                    if (!v || is_nan_answer(f, v)) continue;
                    const std::string q = is_text(f) ? "\"" : "";
                    expect(answers(f, v, error_value(f)),
                           format_call(f, {ch}) + " gives " + q + shown(f, v) + q + ", not " + q + shown(f, error_value(f)) + q);
                }
            }
        }
        for (const auto& kind : channel_kinds) {
            for (const auto& f : exported(p, kind.name_stems)) {
                const Result v = call(f, {-1});
                if (!v) continue;
                expect(text_of(v).empty(), format_call(f, {-1}) + " gives \"" + shown_text(v) + "\", not the empty name");
            }
        }
    }
}

// Calls that make careless code raise a floating-point exception, made
// under a Pascal host's settings: a host with those would die of one. A
// write takes them on a channel with no output behind it, unless any
// output may take any value.
void Checker::floating_point()
{
    host::TrapCatcher catcher;
    for (const auto& f : catalogue::functions()) {
        const bool native = f.flavour == catalogue::Flavour::Native;
        if (!exported(f.name) || f.args.empty() || (native && f.args.back() != catalogue::Kind::Double)) continue;
        const bool anywhere = !writes(f) || options.hostile_outputs;
        const int channel = anywhere ? 0 : channels[output_kind(f.stem)];
        for (const Argument& h : is_text(f) ? rules::hostile_texts : rules::hostile_doubles) {
            std::vector<std::vector<Argument>> made_with = {f.args.size() == 1 ? std::vector{h} : std::vector<Argument>{channel, h}};
            if (f.args.size() == 2 && !native && anywhere) made_with.push_back({h, 1});
            for (const auto& args : made_with) {
                bool made = false;
                std::string raised;
                call(f, args, [&](const std::function<void()>& make) {
                    made = true;
                    raised = catcher.raised_by(make);
                });
                if (!made) continue;
                expect(raised.empty(), format_call(f, args) + " raises " + raised + " under a Pascal host's settings (" +
                                               host::HostileFpSettings::description() + ")");
            }
        }
    }
}

}  // namespace fictif::probe
