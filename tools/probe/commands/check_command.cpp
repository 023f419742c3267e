// fictif-probe check: whether a driver library keeps the interface. Each
// topic's checks give a finding for each failure and one tally; a topic
// that had nothing to check says so rather than passing.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>

#include "commands/number_words.h"
#include "commands/check_rules.h"
#include "commands/commands.h"
#include "fictif.h"
#include "driver/format.h"
#include "fp_traps.h"
#include "isolation/isolation.h"
#include "report/junit_report.h"
#include "safe_read.h"
#include "isolation/supervisor.h"
#if defined(_WIN32) && defined(__i386__)
#include "measured_call.h"
#endif

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;
using Result = std::optional<host::Value>;

// A finding as it travels from the worker: "ok", "checked" and "tally"
// as 0 or 1, then the topic, a tab and the detail.
std::string encode_finding(const Finding& f)
{
    return std::string(f.ok ? "1" : "0") + (f.checked ? "1" : "0") + (f.tally ? "1" : "0") + f.topic + "\t" + f.detail;
}

std::optional<Finding> decode_finding(const std::string& text)
{
    const auto tab = text.find('\t');
    if (text.size() < 3 || tab == std::string::npos || tab < 3) return std::nullopt;
    return Finding{text[0] == '1', text.substr(3, tab - 3), text.substr(tab + 1), text[1] == '1', text[2] == '1'};
}

struct Checker {
    const Driver& driver;
    CheckOptions options;
    std::map<Channels, int> channels;  // named channels from 0, by kind
    std::vector<Finding> findings;
    std::string topic;
    std::string not_checked;  // why a topic checked nothing, when not for want of operations
    int passed = 0, failed = 0;

    // Each finding goes to the probe as soon as it is made, so that those
    // made before a crash are kept.
    void add(Finding f)
    {
        isolation::report({"finding", encode_finding(f)});
        findings.push_back(std::move(f));
    }
    void run(const char* detail, const char* summary, const char* what, void (Checker::*checks)())
    {
        topic = detail, passed = failed = 0;
        not_checked = "the library has none of these operations";
        (this->*checks)();
        if (passed + failed == 0) add({true, summary, "not checked: " + not_checked, false, true});
        else add({failed == 0, summary, std::to_string(passed) + " of " + std::to_string(passed + failed) + " " + what, true, true});
    }
    void expect(bool ok, const std::string& failure)
    {
        if (!ok) add({false, topic, failure});
        ++(ok ? passed : failed);
    }

    // The functions `prefix` + each of `stems` that the library exports.
    std::vector<Function> exported(const std::string& prefix, const std::vector<std::string>& stems) const
    {
        std::vector<Function> found;
        for (const auto& stem : stems)
            if (const auto f = driver.exported(prefix + stem)) found.push_back(*f);
        return found;
    }
    static bool is_text(const Function& f) { return f.flavour == catalogue::Flavour::Text; }
    // sa, sad, sb and their flavours write an output.
    static bool writes(const Function& f) { return f.stem[0] == 's'; }
    bool may_call(const Function& f) const { return !(options.read_only && writes(f)); }
    bool agree(double a, double b) const
    {
        if (a == b || (std::isnan(a) && std::isnan(b))) return true;
        const double bound = options.absolute_tolerance + options.relative_tolerance * std::max(std::fabs(a), std::fabs(b));
        return std::fabs(a - b) <= bound;
    }
    // A reading `f` gave, as a number (a text flavour's text read back).
    static std::optional<double> number_of(const Function& f, const Result& v)
    {
        if (!v) return std::nullopt;
        if (!is_text(f)) return v->number();
        return read_double(text_of(v));
    }
    // A text result, read without trusting it, or why it is none.
    static std::string text_fault(const Result& v)
    {
        const auto t = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
        if (!v || !v->text) return "a null pointer";
        if (!t) return "an unreadable address";
        return t->terminated ? "" : "a text not terminated within " + std::to_string(Driver::kTextBound) + " bytes";
    }
    static std::string text_of(const Result& v)
    {
        const auto t = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
        return !v || !v->text ? "(null)" : !t ? "(unreadable)" : t->terminated ? t->text : "(unterminated)";
    }
    // A value as `f` gives it: a text flavour, the "%f" text of the float.
    static std::string shown(const Function& f, double value) { return is_text(f) ? text_flavour_answer(value) : format_double(value); }
    static std::string shown(const Function& f, const Result& v) { return is_text(f) ? text_of(v) : format_double(v->number()); }
    static bool answers(const Function& f, const Result& v, double want) { return is_text(f) ? text_of(v) == text_flavour_answer(want) : v->number() == want; }
    // The kind of the native result decides the error value.
    static double error_value(const Function& f) { return catalogue::find("std" + f.stem)->result == catalogue::Kind::Int ? FICTIF_INT_ERROR : FICTIF_DOUBLE_ERROR; }

    void exports()
    {
#ifdef _WIN32
        const bool decorated = true;
#else
        const bool decorated = false;  // ELF cannot export name@N
#endif
        const auto& class_names = catalogue::class_exports();
        for (const auto& name : catalogue::export_names(decorated)) {
            const bool of_class = std::find(class_names.begin(), class_names.end(), name) != class_names.end();
            if (!(of_class && options.host_profile)) expect(driver.library().symbol(name), "missing: " + name);
        }
    }

    void aliases()
    {
        for (const auto& f : catalogue::functions()) {
            const void *plain = driver.library().symbol(f.name), *decorated = driver.library().symbol(f.decorated_name());
            if (f.convention == catalogue::Convention::Std && plain && decorated)
                expect(plain == decorated, f.decorated_name() + " is not the entry of " + f.name);
        }
    }

#if defined(_WIN32) && defined(__i386__)
    void stack_balance()
    {
        for (const auto& name : catalogue::export_names(true)) {
            const void* entry = driver.library().symbol(name);
            if (const auto f = catalogue::find(name); f && entry) {
                std::vector<Argument> sample;
                for (std::size_t i = 0; i < f->args.size(); ++i) sample.push_back(i == 0 ? 0 : 1);
                const isolation::GuardedCall guard(format_call(*f, sample));
                const std::string fault = host::convention_fault(entry, *f);
                expect(fault.empty(), name + " " + fault);
            }
        }
    }
#endif

    void texts()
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
            if ((f.result != catalogue::Kind::Name && f.result != catalogue::Kind::Text) || !driver.exported(f.name) || !may_call(f))
                continue;
            for (const int ch : tried) {
                // Writes go to channels with no output behind them, where a
                // driver stores nothing; the outputs are checked apart.
                if (f.args.size() == 2 && ch >= 0 && ch <= last_output) continue;
                const std::vector<Argument> args(f.args.size(), ch);
                const std::string fault = text_fault(driver.call(f, args));
                expect(fault.empty(), f.name + "(" + (args.empty() ? "" : args[0].text) + ") returns " + fault);
                if (args.empty()) break;
            }
        }
    }

    void inputs()
    {
        for (const std::string p : {"std", "c"}) {
            for (const auto& r : rules::readings) {
                const auto base = driver.exported(p + r.stem);
                for (int ch = 0; base && ch < channels[r.kind]; ++ch) {
                    const double reading = driver.call(*base, {ch})->number();
                    if (r.zero_or_one) expect(reading == 0 || reading == 1, format_call(*base, {ch}) + " is " + format_double(reading) + ", not 0 or 1");
                    else expect(reading != error_value(*base), format_call(*base, {ch}) + " gives the error value");
                    for (const auto& f : exported(p, r.flavours)) {
                        const Result v = driver.call(f, {ch});
                        const auto got = number_of(f, v);
                        const bool ok = is_text(f) && options.absolute_tolerance == 0 && options.relative_tolerance == 0
                                            ? answers(f, v, reading)
                                            : got && agree(*got, is_text(f) ? static_cast<float>(reading) : reading);
                        expect(ok, format_call(f, {ch}) + " gives " + shown(f, v) + ", " + format_call(*base, {ch}) + " gave " +
                                       shown(*base, reading) + tolerance_text());
                    }
                }
            }
        }
    }

    std::string tolerance_text() const
    {
        if (options.absolute_tolerance == 0 && options.relative_tolerance == 0) return "";
        return " (beyond the tolerance " + format_double(options.absolute_tolerance) + "," + format_double(options.relative_tolerance) + ")";
    }

    void outputs()
    {
        if (options.read_only) {
            not_checked = "--read-only writes nothing";
            return;
        }
        for (const auto& w : rules::writes) {
            const auto read = driver.exported("std" + w.read_back);
            for (const std::string p : {"std", "c"}) {
                const auto f = driver.exported(p + w.stem);
                for (int ch = 0; f && read && ch < channels[w.kind]; ++ch) {
                    const std::vector<Argument> args = {ch, w.value};
                    const Result returned = driver.call(*f, args);
                    expect(answers(*f, returned, w.returns), format_call(*f, args) + " gives " + shown(*f, returned) + ", not " +
                                                                 shown(*f, w.returns));
                    const double back = driver.call(*read, {ch})->number();
                    expect(back == w.reads, format_call(*read, {ch}) + " reads back " + format_double(back) + ", not " +
                                                format_double(w.reads) + ", after " +
                                                (w.shown_with_value ? format_call(*f, args) : f->name));
                }
            }
        }
    }

    void error_values()
    {
        for (const std::string p : {"std", "c"}) {
            for (const auto& e : rules::error_values) {
                for (const auto& f : exported(p, e.stems)) {
                    for (int ch : e.channels) {
                        if (!may_call(f)) continue;
                        ch = ch == rules::kFirstUnnamed ? channels[e.kind] : ch;
                        const Result v = driver.call(f, f.args.size() == 2 ? std::vector<Argument>{ch, e.value} : std::vector<Argument>{ch});
                        const std::string q = is_text(f) ? "\"" : "";
                        expect(answers(f, v, error_value(f)),
                               format_call(f, {ch}) + " gives " + q + shown(f, v) + q + ", not " + q + shown(f, error_value(f)) + q);
                    }
                }
            }
            for (const auto& kind : channel_kinds) {
                for (const auto& f : exported(p, kind.name_stems)) {
                    const std::string got = text_of(driver.call(f, {-1}));
                    expect(got.empty(), format_call(f, {-1}) + " gives \"" + got + "\", not the empty name");
                }
            }
        }
    }

    // Calls that make careless code raise a floating-point exception, made
    // under a Pascal host's settings: a host with those would die of one.
    void floating_point()
    {
        host::TrapCatcher catcher;
        for (const auto& f : catalogue::functions()) {
            const bool native = f.flavour == catalogue::Flavour::Native;
            if (!driver.exported(f.name) || f.args.empty() || (native && f.args.back() != catalogue::Kind::Double) || !may_call(f))
                continue;
            for (const Argument& h : is_text(f) ? rules::hostile_texts : rules::hostile_doubles) {
                std::vector<std::vector<Argument>> calls = {f.args.size() == 1 ? std::vector{h} : std::vector<Argument>{0, h}};
                if (f.args.size() == 2 && !native) calls.push_back({h, 1});
                for (const auto& args : calls) {
                    const std::string raised = catcher.raised_by([&] { driver.call(f, args); });
                    expect(raised.empty(), format_call(f, args) + " raises " + raised + " under a Pascal host's settings (" +
                                               host::HostileFpSettings::description() + ")");
                }
            }
        }
    }
};


// The topics in the order they are checked: the detail a failure names,
// the summary, what the tally counts, and the checks.
struct Topic {
    const char* detail;
    const char* summary;
    const char* what;
    void (Checker::*checks)();
};
const std::vector<Topic> topics = {
    {"export", "exports", "names present", &Checker::exports},
#ifdef _WIN32
    {"alias", "aliases", "decorated names at their plain name's entry", &Checker::aliases},
#endif
#if defined(_WIN32) && defined(__i386__)
    {"stack", "stack balance", "functions keep their calling convention", &Checker::stack_balance},
#endif
    {"text", "texts", "text results non-null and terminated", &Checker::texts},
    {"input", "inputs", "input readings answer and agree across flavours", &Checker::inputs},
    {"output", "outputs", "writes return their value and read back (previous values restored)", &Checker::outputs},
    {"error value", "error values", "answers for channels out of range are the error values", &Checker::error_values},
    {"floating point", "floating point", "calls raise no exception under a Pascal host's settings", &Checker::floating_point},
};

}  // namespace

void run_check_topics(const Driver& driver, std::size_t from, const CheckOptions& options)
{
    Checker c{driver, options, {}, {}, {}, {}};
    for (const auto& kind : channel_kinds) {
        std::vector<std::string> names;
        for (const auto& stem : kind.name_stems) names.insert(names.end(), {"std" + stem, "c" + stem});
        c.channels[kind.kind] = driver.named_channel_count(names);
    }
    const auto& all = catalogue::functions();
    if (!options.read_only && from == 0 &&
        std::any_of(all.begin(), all.end(), [&](const Function& f) { return Checker::writes(f) && driver.exported(f.name); }))
        std::cerr << "fictif-probe: check writes to the outputs and relays and restores them after; --read-only writes nothing\n";
    // What the outputs hold is put back after the check, by each native
    // write of the write table given what its read-back gives now.
    std::vector<std::pair<Function, std::vector<Argument>>> saved;
    for (const auto& w : options.read_only ? std::vector<rules::Write>{} : rules::writes) {
        const auto write = driver.exported("std" + w.stem), read = driver.exported("std" + w.read_back);
        const bool first = std::none_of(saved.begin(), saved.end(), [&](const auto& s) { return s.first.stem == w.stem; });
        for (int ch = 0; first && write && read && write->flavour == catalogue::Flavour::Native && ch < c.channels[w.kind]; ++ch)
            saved.push_back({*write, {ch, driver.call(*read, {ch})->number()}});
    }
    for (std::size_t i = from; i < topics.size(); ++i) {
        isolation::report({"topic", std::to_string(i)});
        c.run(topics[i].detail, topics[i].summary, topics[i].what, topics[i].checks);
    }
    for (const auto& [write, args] : saved) driver.call(write, args);
    isolation::report({"done", ""});
}

int run_check(const std::vector<std::string>& arguments, bool json, const std::string& junit, double timeout_seconds,
              std::ostream& out)
{
    std::vector<Finding> findings;
    std::string library;
    // A worker checks the topics from `from` on; after a crash or a hang the
    // next worker goes on with the topic after it.
    for (std::size_t from = 0; from < topics.size();) {
        const WorkerEnd end = run_worker({isolation::kFromTopicOption, std::to_string(from)}, arguments, timeout_seconds);
        std::optional<std::size_t> current;
        bool done = false;
        for (const auto& m : end.messages) {
            if (m.kind == "library") library = m.text;
            else if (std::size_t t = 0; m.kind == "topic" && std::from_chars(m.text.data(), m.text.data() + m.text.size(), t).ec == std::errc() && t < topics.size())
                current = t;
            else if (m.kind == "done") done = true;
            else if (const auto f = m.kind == "finding" ? decode_finding(m.text) : std::nullopt) findings.push_back(*f);
        }
        if (end.fault.empty() && !done) return end.exit_status;  // bad input: the worker said why
        if (end.fault.empty()) break;
        if (!current) {
            // Before the first topic: loading the library or counting its channels.
            findings.push_back({false, "library", end.fault, true, true});
            break;
        }
        findings.push_back({false, topics[*current].summary, end.fault, true, true});
        from = *current + 1;
    }
    print_findings(library, findings, json, out);
    if (!junit.empty()) {
        std::ofstream file(host::native_path(junit), std::ios::binary);
        write_junit(library, findings, file);
        if (!file.flush()) {
            std::cerr << "fictif-probe: cannot write the JUnit report " << junit << "\n";
            return kExitUsage;
        }
    }
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return !f.ok; }) ? kExitFindings : kExitOk;
}

}  // namespace fictif::probe
