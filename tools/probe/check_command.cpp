// fictif-probe check: whether a driver library keeps the interface, one
// finding per line. The channel operations are checked from the tables of
// check_rules.cpp; a finding that had nothing to check says so.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "check_rules.h"
#include "commands.h"
#include "fictif.h"
#include "format.h"
#include "fp_traps.h"
#include "safe_read.h"

#if defined(_WIN32) && defined(__i386__)
#include "measured_call.h"
// Measured calls need 32-bit x86 on Windows. Elsewhere the macro stays undefined,
// check_stack_balance has an empty body, and the report has no line for the stack.
#define FICTIF_PROBE_MEASURES_STACK 1
#endif

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using host::Value;
using rules::Channels;

// One line of the report. A finding with `checked` false keeps `ok` true, so it is counted as not
// checked and does not make the library fail.
struct Finding {
    bool ok;
    std::string topic;
    std::string detail;
    bool checked = true;
};

// Calls the driver topic by topic and collects findings in the order they arise, which is also the
// order they are printed in. It keeps only a reference to the driver, so the driver must outlive
// it.
class Checker {
public:
    explicit Checker(const Driver& driver) : driver_(driver)
    {
        for (const auto& kind : rules::channel_kinds()) {
            std::vector<std::string> names;
            for (const auto& stem : kind.name_stems) names.insert(names.end(), {"std" + stem, "c" + stem});
            channels_[kind.kind] = driver_.named_channel_count(names);
        }
        // These are counts, so each is one past the last channel named from 0. With 2 analog
        // outputs and 8 relays the larger is 8, and check_texts then leaves out its two-argument
        // calls on channels 0 to 8.
        last_output_channel_ = std::max(channels_[Channels::AnalogOutputs], channels_[Channels::Relays]);
    }

    // Saving comes first because several later topics write: the stack check calls each function
    // it finds with sample arguments, and the floating-point check passes its values to writes on
    // channel 0. Restoring comes last, so a new topic that calls the driver belongs between the
    // two.
    void run()
    {
        save_outputs();
        check_exports();
        check_aliases();
        check_stack_balance();
        check_texts();
        check_inputs();
        check_outputs();
        check_error_values();
        check_floating_point_settings();
        restore_outputs();
    }

    const std::vector<Finding>& findings() const { return findings_; }

private:
    const Driver& driver_;
    std::vector<Finding> findings_;
    // Looking up a kind with no entry through operator[] adds it with 0, so loops over its
    // channels do nothing. That lookup is also why the methods using it are not const.
    std::map<Channels, int> channels_;  // named channels from 0, by kind
    int last_output_channel_ = 0;

    // What the outputs hold before the check, put back after it: for each
    // native write of the write table, what its read-back gives.
    std::vector<std::pair<std::string, std::vector<Value>>> restore_;
    // Stores each saved output as a ready argument list, channel then value, so that
    // restore_outputs can replay it unchanged. A write is saved only if the library has both it
    // and its read-back.
    void save_outputs()
    {
        for (const auto& w : rules::writes()) {
            const std::string write = "std" + w.stem, read = "std" + w.read_back;
            // The result of find is dereferenced untested, so each stem in the write table needs
            // an entry in the catalogue under its std name.
            const bool native = catalogue::find(write)->flavour == catalogue::Flavour::Native;
            // A stem may have several rows, as sb does with 5 and 0, and would otherwise be saved
            // once per row. The test runs before the channel loop, so a row's own first entry does
            // not stop its remaining channels from being saved.
            const bool seen = std::any_of(restore_.begin(), restore_.end(), [&](const auto& r) { return r.first == write; });
            for (int ch = 0; native && !seen && has(write) && has(read) && ch < channels_[w.kind]; ++ch) {
                restore_.push_back({write, {Value::of_int(ch), *call(read, {Value::of_int(ch)})}});
            }
        }
    }
    void restore_outputs()
    {
        // Replays in the order saved and ignores the results, so putting back adds no finding.
        // Where two stems write the same channel, the later one in the write table has the last
        // word.
        for (const auto& [write, args] : restore_) call(write, args);
    }

    void add(bool ok, const std::string& topic, const std::string& detail) { findings_.push_back({ok, topic, detail}); }

    // One tally for the findings of a topic, summed up in one line.
    int passed_ = 0, failed_ = 0;
    // A failure gets a finding of its own at once, while a pass only raises the tally, so a long
    // run of good calls ends up as a single line.
    void expect(bool ok, const std::string& topic, const std::string& what)
    {
        if (!ok) add(false, topic, what);
        ++(ok ? passed_ : failed_);
    }
    // Closes a topic and clears the tally for the next one, so a topic that uses expect must end
    // with this call or its counts run into the following topic. With 46 passed and 2 failed it
    // adds a failed finding that starts "46 of 48"; with nothing counted it adds one marked as not
    // checked.
    void summarize(const std::string& topic, const std::string& what)
    {
        if (passed_ + failed_ == 0) {
            findings_.push_back({true, topic, "not checked: the library has none of these operations", false});
        } else {
            add(failed_ == 0, topic, std::to_string(passed_) + " of " + std::to_string(passed_ + failed_) + " " + what);
        }
        passed_ = failed_ = 0;
    }

    bool has(const std::string& name) const { return driver_.library().symbol(name) != nullptr; }
    // Gives no value when the library lacks the export. Callers that dereference the result
    // therefore test has() first, often in their loop condition.
    std::optional<Value> call(const std::string& name, std::vector<Value> args) const
    {
        return has(name) ? driver_.call(name, args) : std::nullopt;
    }
    // A text result, read safely; "(null)" or "(unreadable)" when it is not a text.
    std::string text_of(const std::optional<Value>& v) const
    {
        // The markers in parentheses are ordinary non-empty strings, so a bad pointer fails the
        // callers' comparisons like a wrong text would, including the test for an empty name.
        if (!v || !v->text) return "(null)";
        const auto t = host::read_text(v->text, Driver::kTextBound);
        if (!t) return "(unreadable)";
        return t->terminated ? t->text : "(unterminated)";
    }

    // The arguments of a call of `name` on channel `ch` (and value `v`), each
    // in the form its flavour takes, and how the message shows them.
    std::vector<Value> arguments(const std::string& name, int ch, double v, std::vector<std::string>& texts) const
    {
        // For channel 3 and value 2.5, a function taking an int and a double gets 3 and 2.5, while
        // one taking texts gets "3" and the text format_double makes of 2.5. An int parameter in
        // second place takes the value with its fraction cut off. The strings live in the caller's
        // `texts`, so the pointers from c_str() stay valid after this returns. `texts` has two
        // entries, which limits text parameters to the first two places.
        const auto f = catalogue::find(name);
        std::vector<Value> args;
        texts = {std::to_string(ch), format_double(v)};
        for (std::size_t i = 0; f && i < f->args.size(); ++i) {
            const double n = i == 0 ? ch : v;
            args.push_back(f->args[i] == catalogue::Kind::Int      ? Value::of_int(static_cast<int>(n))
                           : f->args[i] == catalogue::Kind::Double ? Value::of_double(n)
                                                                   : Value::of_text(texts[i].c_str()));
        }
        return args;
    }
    // Builds the call as a message shows it: texts "0" and "0.1" with count 2 give stdsadstr("0",
    // "0.1") for a text function, and the same without quotes for others. `count` must not exceed
    // the size of `texts`.
    static std::string shown(const std::string& name, const std::vector<std::string>& texts, std::size_t count, bool text)
    {
        std::string s = name + "(";
        for (std::size_t i = 0; i < count; ++i) s += (i ? ", " : "") + (text ? "\"" + texts[i] + "\"" : texts[i]);
        return s + ")";
    }
    // A result as a number (a text as its reading would print it).
    static bool is_text(const std::string& name) { return catalogue::find(name)->flavour == catalogue::Flavour::Text; }
    // `v` must hold a value. Anything that is not an Int is read from the double field, so text
    // results have to go through text_of instead.
    double number_of(const std::optional<Value>& v) const { return v->kind == catalogue::Kind::Int ? v->i : v->d; }

    std::vector<std::string> expected_names() const
    {
#ifdef _WIN32
        return catalogue::export_names(true);
#else
        return catalogue::export_names(false);  // ELF cannot export name@N
#endif
    }

    // Adds one finding per missing name and then one for the total, so a library lacking two names
    // shows three failed findings here.
    void check_exports()
    {
        int present = 0;
        const auto names = expected_names();
        for (const auto& n : names) {
            if (has(n)) ++present;
            else add(false, "export", "missing: " + n);
        }
        add(present == static_cast<int>(names.size()), "exports",
            std::to_string(present) + " of " + std::to_string(names.size()) + " names present");
    }

    void check_aliases()
    {
#ifdef _WIN32
        int checked = 0, wrong = 0;
        for (const auto& f : catalogue::functions()) {
            // Pairs with either name missing are passed over, since check_exports already reports
            // the missing one. Only stdcall functions are looked at, as the decorated name belongs
            // to that convention.
            if (f.convention != catalogue::Convention::Std || !has(f.name) || !has(f.decorated_name())) continue;
            ++checked;
            if (driver_.library().symbol(f.name) != driver_.library().symbol(f.decorated_name())) {
                ++wrong;
                add(false, "alias", f.decorated_name() + " is not the entry of " + f.name);
            }
        }
        add(wrong == 0, "aliases", std::to_string(checked - wrong) + " of " + std::to_string(checked) +
                                       " decorated names at their plain name's entry");
#endif
    }

    void check_stack_balance()
    {
#ifdef FICTIF_PROBE_MEASURES_STACK
        int checked = 0, wrong = 0;
        for (const auto& f : catalogue::functions()) {
            std::vector<std::string> names = {f.name};
            if (f.convention == catalogue::Convention::Std) names.push_back(f.decorated_name());
            // The plain and the decorated name are measured apart, because they may lead to
            // different entries.
            for (const std::string& name : names) {
                void* entry = driver_.library().symbol(name);
                if (!entry) continue;
                const auto words = host::sample_argument_words(f);
                host::MeasuredCall m{};
                // Calls the entry directly instead of through Driver::call, so that the stack
                // pointer, registers and x87 stack can be compared before and after.
                host::fictif_measured_call(entry, words.data(), static_cast<std::uint32_t>(words.size()), f.returns_double(), &m);
                const std::uint32_t expected = host::bytes_removed_by(f);
                std::string problem;
                // Only the first problem of an entry is reported. Under stdcall the callee removes
                // its arguments, so an int and a double make 12 bytes; under cdecl the caller
                // does, so 0 is expected. The signed cast lets a stack pointer that moved the
                // wrong way print as a negative number. A double comes back in the top x87
                // register, hence a depth of exactly 1 for such functions and 0 for others.
                if (m.bytes_removed() != expected)
                    problem = "removes " + std::to_string(static_cast<std::int32_t>(m.bytes_removed())) + " argument bytes, not " +
                              std::to_string(expected) + (expected ? " (stdcall)" : " (cdecl)");
                else if (m.ebx != m.kEbx || m.esi != m.kEsi || m.edi != m.kEdi || m.ebp != m.kEbp)
                    problem = "does not preserve the callee-saved registers";
                else if (m.fpu_depth() != (f.returns_double() ? 1 : 0))
                    problem = "leaves " + std::to_string(m.fpu_depth()) + " values on the x87 stack";
                ++checked;
                if (!problem.empty()) {
                    ++wrong;
                    add(false, "stack", name + " " + problem);
                }
            }
        }
        add(wrong == 0, "stack balance", std::to_string(checked - wrong) + " of " + std::to_string(checked) +
                                             " functions keep their calling convention");
#endif
    }

    void check_texts()
    {
        int checked = 0, wrong = 0;
        auto check_one = [&](const std::string& name, std::vector<Value> args, const std::string& shown) {
            if (!has(name)) return;
            ++checked;
            const auto v = driver_.call(name, args);
            std::string problem;
            // The null test must come before read_text, and the test for an empty result before
            // `t->terminated`. `t`, declared in the second condition, is still in scope in the
            // third.
            if (!v->text) problem = "returns a null pointer";
            else if (const auto t = host::read_text(v->text, Driver::kTextBound); !t) problem = "returns an unreadable address";
            else if (!t->terminated) problem = "returns a text not terminated within " + std::to_string(Driver::kTextBound) + " bytes";
            if (!problem.empty()) {
                ++wrong;
                add(false, "text", name + "(" + shown + ") " + problem);
            }
        };
        for (const auto& f : catalogue::functions()) {
            if (f.result != catalogue::Kind::Name && f.result != catalogue::Kind::Text) continue;
            if (f.args.empty()) {
                check_one(f.name, {}, "");
                continue;
            }
            // Covers both ends of the int range a caller might pass by mistake as well as low
            // channel numbers. The same number fills each argument, converted to the kind the
            // function takes.
            for (int channel : {-1, 0, 1, 2, 3, 4, 5, INT_MAX}) {
                const std::string text = std::to_string(channel);
                std::vector<Value> args;
                for (auto k : f.args) {
                    args.push_back(k == catalogue::Kind::Int    ? Value::of_int(channel)
                                   : k == catalogue::Kind::Double ? Value::of_double(channel)
                                                                  : Value::of_text(text.c_str()));
                }
                // Writes go to channels with no output behind them, where a
                // driver stores nothing; the relays and outputs are checked apart.
                if (f.args.size() == 2 && channel >= 0 && channel <= last_output_channel_) continue;
                check_one(f.name, args, text);
            }
        }
        add(wrong == 0, "texts", std::to_string(checked - wrong) + " of " + std::to_string(checked) +
                                     " text results non-null and terminated");
    }

    // Takes one reading from the base operation for each channel, judges it, and then holds each
    // flavour to that same number. If the base operation is missing, its flavours are not compared
    // either, as there is nothing to compare them with.
    void check_inputs()
    {
        for (const std::string p : {"std", "c"}) {
            for (const auto& r : rules::readings()) {
                for (int ch = 0; has(p + r.stem) && ch < channels_[r.kind]; ++ch) {
                    const std::string c = std::to_string(ch), base = p + r.stem;
                    const double reading = number_of(call(base, {Value::of_int(ch)}));
                    if (r.zero_or_one) {
                        expect(reading == 0 || reading == 1, "input", base + "(" + c + ") is " + format_double(reading) + ", not 0 or 1");
                    } else {
                        // The error constant depends on the base operation's own result kind,
                        // since int and double readings signal errors with different constants.
                        const double error = catalogue::find(base)->result == catalogue::Kind::Int ? FICTIF_INT_ERROR : FICTIF_DOUBLE_ERROR;
                        expect(reading != error, "input", base + "(" + c + ") gives the error value");
                    }
                    for (const std::string& flavour : r.flavours) {
                        if (!has(p + flavour)) continue;
                        std::vector<std::string> texts;
                        const auto v = call(p + flavour, arguments(p + flavour, ch, 0, texts));
                        // Text flavours are compared as strings, so the driver's formatting has to
                        // match format_fixed6 to the character and not merely denote the same
                        // number.
                        if (is_text(p + flavour)) {
                            expect(text_of(v) == format_fixed6(reading), "input",
                                   shown(p + flavour, texts, 1, true) + " is not " + format_fixed6(reading));
                        } else {
                            expect(number_of(v) == reading, "input", p + flavour + "(" + c + ") differs from " + base);
                        }
                    }
                }
            }
        }
        summarize("inputs", "input readings answer and agree across flavours");
    }

    // Each row is written to each named channel, once per prefix, and checked twice: by what the
    // write returns, and by what the std read-back then gives. The two can differ: sb with 5 must
    // return 5, while rsb must then read 1.
    void check_outputs()
    {
        for (const auto& w : rules::writes()) {
            const std::string read = "std" + w.read_back;
            for (const std::string p : {"std", "c"}) {
                const std::string name = p + w.stem;
                for (int ch = 0; has(name) && has(read) && ch < channels_[w.kind]; ++ch) {
                    std::vector<std::string> texts;
                    const auto v = call(name, arguments(name, ch, w.value, texts));
                    if (is_text(name)) {
                        expect(text_of(v) == format_fixed6(w.returns), "output",
                               shown(name, texts, 2, true) + " is not " + format_fixed6(w.returns));
                    } else {
                        expect(number_of(v) == w.returns, "output", shown(name, texts, 2, false) + " does not return " + format_double(w.returns));
                    }
                    // Only the first %c is replaced. On channel 2, "sb(%c, 5)" becomes "sb(2, 5)",
                    // and the prefix is put in front in the message.
                    std::string after = w.after.empty() ? w.stem : w.after;
                    if (const auto at = after.find("%c"); at != std::string::npos) after.replace(at, 2, texts[0]);
                    // The comparison is exact. 1234, 2.5 and -1.25 would survive storage as a
                    // float, but 0.1 matches only if the driver keeps it at double precision.
                    expect(number_of(call(read, {Value::of_int(ch)})) == w.reads, "output",
                           read + "(" + texts[0] + ") does not read back " + format_double(w.reads) + " after " + p + after);
                }
            }
        }
        summarize("outputs", "writes return their value and read back (previous values restored)");
    }

    // The calls that make careless code raise a floating-point exception,
    // made under a Pascal host's settings (invalid operation, division by
    // zero and overflow unmasked): NaNs, infinities and huge values as
    // doubles and as texts. Each exception, caught, is a finding naming the
    // call; a host with those settings would have died of it.
    void check_floating_point_settings()
    {
        double signalling_nan;
        // The exponent bits are all ones, the top mantissa bit is clear and a lower one is set,
        // which makes a NaN signalling. The bits are copied with memcpy because a floating-point
        // load could quiet the NaN or raise the exception here.
        const std::uint64_t signalling_bits = 0x7FF4000000000001;
        std::memcpy(&signalling_nan, &signalling_bits, sizeof signalling_nan);
        // 1e300 fits a double but overflows a float, and 2147483648 is one more than a 32-bit int
        // can hold, so narrowing either is what may raise an exception.
        const std::vector<std::pair<double, std::string>> doubles = {
            {NAN, "nan"}, {signalling_nan, "signalling nan"}, {INFINITY, "inf"},
            {1e300, "1e300"}, {-1e300, "-1e300"}, {2147483648.0, "2147483648"}};
        // 1e400 and 0x1p2000 are beyond a double, -1e39 is beyond a float only, and 1e-400 is too
        // small for a double, so parsing and narrowing are both put to the test.
        const std::vector<std::string> texts = {"nan", "1e400", "-1e39", "0x1p2000", "1e-400"};
        host::TrapCatcher catcher;
        int checked = 0, trapped = 0;
        const auto try_call = [&](const catalogue::Function& f, const std::vector<Value>& args, const std::string& shown) {
            {
                // The inner block limits the unmasked settings to the driver call; counting and
                // building the message happen after `pascal_host` is gone.
                const host::HostileFpSettings pascal_host;
                driver_.call(f.name, args);
            }
            ++checked;
            // Several exceptions in one call count as one failure, described by the last code.
            // Taking the count after each call keeps one call's exceptions from being charged to
            // the next.
            if (catcher.take_count() > 0) {
                ++trapped;
                add(false, "floating point", f.name + "(" + shown + ") raises " + host::TrapCatcher::describe(catcher.last_code()) +
                                                 " under a Pascal host's settings (" + host::HostileFpSettings::description() + ")");
            }
        };
        for (const auto& f : catalogue::functions()) {
            if (!has(f.name) || f.args.empty()) continue;
            // With two parameters, each takes the difficult value in turn while the other stays
            // ordinary: "nan" gives ("0", "nan") and then ("nan", "1"). An int channel cannot
            // carry such a value, so the last branch varies only the second argument.
            const bool two = f.args.size() == 2;
            if (f.flavour == catalogue::Flavour::Text) {
                for (const std::string& t : texts) {
                    try_call(f, two ? std::vector<Value>{Value::of_text("0"), Value::of_text(t.c_str())} : std::vector<Value>{Value::of_text(t.c_str())},
                             two ? "\"0\", \"" + t + "\"" : "\"" + t + "\"");
                    if (two) try_call(f, {Value::of_text(t.c_str()), Value::of_text("1")}, "\"" + t + "\", \"1\"");
                }
            } else if (f.flavour == catalogue::Flavour::Floating) {
                for (const auto& [d, shown] : doubles) {
                    try_call(f, two ? std::vector<Value>{Value::of_double(0), Value::of_double(d)} : std::vector<Value>{Value::of_double(d)},
                             two ? "0, " + shown : shown);
                    if (two) try_call(f, {Value::of_double(d), Value::of_double(1)}, shown + ", 1");
                }
            } else if (two && f.args[1] == catalogue::Kind::Double) {
                for (const auto& [d, shown] : doubles) try_call(f, {Value::of_int(0), Value::of_double(d)}, "0, " + shown);
            }
        }
        // Failures were added with add, not expect, so the tally is set by hand for summarize.
        passed_ = checked - trapped, failed_ = trapped;
        summarize("floating point", "calls raise no exception under a Pascal host's settings");
    }

    void check_error_values()
    {
        for (const std::string p : {"std", "c"}) {
            for (const auto& e : rules::error_values()) {
                const std::string name = p + e.stem;
                if (!has(name)) continue;
                const auto f = catalogue::find(name);
                // Text and floating variants carry the error of the std function named by the
                // catalogue stem, so its result kind decides, not that of the function being
                // called.
                const bool int_error = catalogue::find("std" + f->stem)->result == catalogue::Kind::Int;
                const double want = int_error ? FICTIF_INT_ERROR : FICTIF_DOUBLE_ERROR;
                // The count doubles as the first channel past the end: with 4 binary inputs,
                // numbered 0 to 3, the channels tried are 4, -1 and INT_MAX.
                std::vector<int> channels = {channels_[e.kind]};
                channels.insert(channels.end(), e.others.begin(), e.others.end());
                for (const int ch : channels) {
                    std::vector<std::string> texts;
                    const auto v = call(name, arguments(name, ch, e.value, texts));
                    if (is_text(name)) {
                        const std::string got = text_of(v);
                        expect(got == format_fixed6(want), "error value",
                               name + "(\"" + texts[0] + "\") gives \"" + got + "\", not \"" + format_fixed6(want) + "\"");
                    } else {
                        const double got = number_of(v);
                        expect(got == want, "error value", name + "(" + texts[0] + ") gives " + format_double(got) + ", not " + format_double(want));
                    }
                }
            }
            for (const auto& kind : rules::channel_kinds()) {
                for (const auto& stem : kind.name_stems) {
                    if (!has(p + stem)) continue;
                    const std::string got = text_of(call(p + stem, {Value::of_int(-1)}));
                    expect(got.empty(), "error value", p + stem + "(-1) gives \"" + got + "\", not the empty name");
                }
            }
        }
        summarize("error values", "answers for channels out of range are the error values");
    }
};

}  // namespace

// Runs the whole check before printing anything, then writes the findings as JSON or as text. Only
// failed findings decide the verdict and the exit code, so a library with some topics not checked
// can still conform.
int run_check(const Driver& driver, bool json, std::ostream& out)
{
    Checker checker(driver);
    checker.run();
    int failed = 0, unchecked = 0;
    for (const auto& f : checker.findings()) failed += !f.ok, unchecked += !f.checked;
    const int total = static_cast<int>(checker.findings().size());
    if (json) {
        out << "{\n  \"library\": " << json_string(driver.path()) << ",\n  \"findings\": [";
        for (int i = 0; i < total; ++i) {
            const auto& f = checker.findings()[static_cast<std::size_t>(i)];
            // The "checked" key is written only when false, so a reader of the JSON must take its
            // absence as true.
            out << (i ? ",\n" : "\n") << "    {\"ok\": " << (f.ok ? "true" : "false") << ", \"topic\": " << json_string(f.topic)
                << ", \"detail\": " << json_string(f.detail) << (f.checked ? "" : ", \"checked\": false") << "}";
        }
        out << "\n  ],\n  \"failed\": " << failed << ",\n  \"not_checked\": " << unchecked
            << ",\n  \"conforms\": " << (failed ? "false" : "true") << "\n}\n";
    } else {
        out << "checking " << driver.path() << "\n";
        for (const auto& f : checker.findings()) {
            out << (!f.checked ? "--    " : f.ok ? "ok    " : "FAIL  ") << f.topic << ": " << f.detail << "\n";
        }
        const std::string not_checked = unchecked ? " (" + std::to_string(unchecked) + " not checked)" : "";
        out << (failed ? "does not conform: " + std::to_string(failed) + " finding" + (failed == 1 ? "" : "s") + " failed"
                       : "conforms: every finding holds")
            << not_checked << "\n";
    }
    return failed ? kExitFindings : kExitOk;
}

}  // namespace fictif::probe
