// fictif-probe check: whether a driver library keeps the interface, one
// finding per line.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "commands.h"
#include "format.h"
#include "fp_traps.h"
#include "safe_read.h"

#if defined(_WIN32) && defined(__i386__)
#include "measured_call.h"
#define FICTIF_PROBE_MEASURES_STACK 1
#endif

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using host::Value;

struct Finding {
    bool ok;
    std::string topic;
    std::string detail;
};

class Checker {
public:
    explicit Checker(const Driver& driver) : driver_(driver) {}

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

    // What the outputs hold before the check, put back after it: the stack
    // check writes to them.
    struct SavedOutput {
        const char* write;
        int channel;
        Value value;
    };
    std::vector<SavedOutput> saved_;
    void save_outputs()
    {
        const int outputs = named_count({"nsa", "nsad"});
        const int relays = named_count({"nsb"});
        for (int ch = 0; ch < outputs; ++ch) {
            if (has_all({"stdrsa", "stdsa"})) saved_.push_back({"stdsa", ch, Value::of_int(int_of("stdrsa", {Value::of_int(ch)}))});
            if (has_all({"stdrsad", "stdsad"})) saved_.push_back({"stdsad", ch, Value::of_double(double_of("stdrsad", {Value::of_int(ch)}))});
        }
        for (int ch = 0; ch < relays; ++ch) {
            if (has_all({"stdrsb", "stdsb"})) saved_.push_back({"stdsb", ch, Value::of_int(int_of("stdrsb", {Value::of_int(ch)}))});
        }
    }
    void restore_outputs()
    {
        for (const auto& s : saved_) call(s.write, {Value::of_int(s.channel), s.value});
    }

    void add(bool ok, const std::string& topic, const std::string& detail) { findings_.push_back({ok, topic, detail}); }

    bool has(const std::string& name) const { return driver_.library().symbol(name) != nullptr; }
    bool has_all(std::initializer_list<std::string> names) const
    {
        for (const auto& n : names)
            if (!has(n)) return false;
        return true;
    }

    std::optional<Value> call(const std::string& name, std::vector<Value> args) const
    {
        return has(name) ? driver_.call(name, args) : std::nullopt;
    }
    int int_of(const std::string& name, std::vector<Value> args) const { return call(name, std::move(args))->i; }
    double double_of(const std::string& name, std::vector<Value> args) const { return call(name, std::move(args))->d; }
    // A text result, read safely; "(null)" or "(unreadable)" when it is not a text.
    std::string text_of(const std::string& name, std::vector<Value> args) const
    {
        const auto v = call(name, std::move(args));
        if (!v || !v->text) return "(null)";
        const auto t = host::read_text(v->text, Driver::kTextBound);
        if (!t) return "(unreadable)";
        return t->terminated ? t->text : "(unterminated)";
    }

    static std::string fixed6(double d)
    {
        const float f = static_cast<float>(d);
        if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
        if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::fixed, 6).ptr;
        return std::string(buffer, end);
    }

    // The channels from 0 that have a name under any of the name stems, with
    // either prefix (so that one missing export does not hide the channels).
    int named_count(std::initializer_list<const char*> stems) const
    {
        std::vector<std::string> names;
        for (const char* stem : stems) {
            names.push_back(std::string("std") + stem);
            names.push_back(std::string("c") + stem);
        }
        return driver_.named_channel_count(names);
    }

    std::vector<std::string> expected_names() const
    {
#ifdef _WIN32
        return catalogue::export_names(true);
#else
        return catalogue::export_names(false);  // ELF cannot export name@N
#endif
    }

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
            for (const std::string& name : names) {
                void* entry = driver_.library().symbol(name);
                if (!entry) continue;
                const auto words = host::sample_argument_words(f);
                host::MeasuredCall m{};
                host::fictif_measured_call(entry, words.data(), static_cast<std::uint32_t>(words.size()), f.returns_double(), &m);
                const std::uint32_t expected = host::bytes_removed_by(f);
                std::string problem;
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
                if (f.args.size() == 2 && channel >= 0 && channel <= 4) continue;
                check_one(f.name, args, text);
            }
        }
        add(wrong == 0, "texts", std::to_string(checked - wrong) + " of " + std::to_string(checked) +
                                     " text results non-null and terminated");
    }

    void expect(bool ok, const std::string& topic, const std::string& what)
    {
        if (!ok) add(false, topic, what);
        ++(ok ? passed_ : failed_);
    }
    int passed_ = 0, failed_ = 0;
    void summarize(const std::string& topic, const std::string& what)
    {
        add(failed_ == 0, topic, std::to_string(passed_) + " of " + std::to_string(passed_ + failed_) + " " + what);
        passed_ = failed_ = 0;
    }

    void check_inputs()
    {
        for (const char* prefix : {"std", "c"}) {
            const std::string p = prefix;
            const int analog = named_count({"nea", "nead"});
            for (int ch = 0; ch < analog; ++ch) {
                const std::string c = std::to_string(ch);
                if (has(p + "ea")) expect(int_of(p + "ea", {Value::of_int(ch)}) != 777, "input", p + "ea(" + c + ") gives the error value");
                if (!has(p + "ead")) continue;
                const double reading = double_of(p + "ead", {Value::of_int(ch)});
                expect(reading != -777.0, "input", p + "ead(" + c + ") gives the error value");
                if (has(p + "eadouble"))
                    expect(double_of(p + "eadouble", {Value::of_double(ch)}) == reading, "input", p + "eadouble(" + c + ") differs from " + p + "ead");
                if (has(p + "eadstr"))
                    expect(text_of(p + "eadstr", {Value::of_text(c.c_str())}) == fixed6(reading), "input", p + "eadstr(\"" + c + "\") is not " + fixed6(reading));
            }
            const int binary = named_count({"neb"});
            for (int ch = 0; ch < binary; ++ch) {
                const std::string c = std::to_string(ch);
                if (!has(p + "eb")) continue;
                const int state = int_of(p + "eb", {Value::of_int(ch)});
                expect(state == 0 || state == 1, "input", p + "eb(" + c + ") is " + std::to_string(state) + ", not 0 or 1");
                if (has(p + "ebdouble"))
                    expect(double_of(p + "ebdouble", {Value::of_double(ch)}) == state, "input", p + "ebdouble(" + c + ") differs from " + p + "eb");
                if (has(p + "ebstr"))
                    expect(text_of(p + "ebstr", {Value::of_text(c.c_str())}) == fixed6(state), "input", p + "ebstr(\"" + c + "\") is not " + fixed6(state));
            }
        }
        summarize("inputs", "input readings answer and agree across flavours");
    }

    void check_outputs()
    {
        if (has_all({"stdrsa", "stdrsad", "stdsa", "stdsad"})) {
            const int outputs = named_count({"nsa", "nsad"});
            for (int ch = 0; ch < outputs; ++ch) {
                const std::string c = std::to_string(ch);
                const int saved_int = int_of("stdrsa", {Value::of_int(ch)});
                const double saved_double = double_of("stdrsad", {Value::of_int(ch)});
                for (const char* prefix : {"std", "c"}) {
                    const std::string p = prefix;
                    if (has(p + "sa")) {
                        expect(int_of(p + "sa", {Value::of_int(ch), Value::of_int(1234)}) == 1234, "output", p + "sa(" + c + ", 1234) does not return 1234");
                        expect(int_of("stdrsa", {Value::of_int(ch)}) == 1234, "output", "stdrsa(" + c + ") does not read back 1234 after " + p + "sa");
                    }
                    if (has(p + "sad")) {
                        expect(double_of(p + "sad", {Value::of_int(ch), Value::of_double(2.5)}) == 2.5, "output", p + "sad(" + c + ", 2.5) does not return 2.5");
                        expect(double_of("stdrsad", {Value::of_int(ch)}) == 2.5, "output", "stdrsad(" + c + ") does not read back 2.5 after " + p + "sad");
                    }
                    if (has(p + "sadouble")) {
                        expect(double_of(p + "sadouble", {Value::of_double(ch), Value::of_double(-1.25)}) == -1.25, "output", p + "sadouble(" + c + ", -1.25) does not return -1.25");
                        expect(double_of("stdrsad", {Value::of_int(ch)}) == -1.25, "output", "stdrsad(" + c + ") does not read back -1.25 after " + p + "sadouble");
                    }
                    if (has(p + "sadstr")) {
                        expect(text_of(p + "sadstr", {Value::of_text(c.c_str()), Value::of_text("0.1")}) == "0.100000", "output", p + "sadstr(\"" + c + "\", \"0.1\") is not 0.100000");
                        expect(double_of("stdrsad", {Value::of_int(ch)}) == 0.1, "output", "stdrsad(" + c + ") does not read back 0.1 after " + p + "sadstr");
                    }
                }
                int_of("stdsa", {Value::of_int(ch), Value::of_int(saved_int)});
                double_of("stdsad", {Value::of_int(ch), Value::of_double(saved_double)});
            }
        }
        if (has_all({"stdrsb", "stdsb"})) {
            const int relays = named_count({"nsb"});
            for (int ch = 0; ch < relays; ++ch) {
                const std::string c = std::to_string(ch);
                const int saved = int_of("stdrsb", {Value::of_int(ch)});
                for (const char* prefix : {"std", "c"}) {
                    const std::string p = prefix;
                    if (has(p + "sb")) {
                        expect(int_of(p + "sb", {Value::of_int(ch), Value::of_int(5)}) == 5, "output", p + "sb(" + c + ", 5) does not return 5");
                        expect(int_of("stdrsb", {Value::of_int(ch)}) == 1, "output", "stdrsb(" + c + ") does not read back 1 after " + p + "sb(" + c + ", 5)");
                        expect(int_of(p + "sb", {Value::of_int(ch), Value::of_int(0)}) == 0, "output", p + "sb(" + c + ", 0) does not return 0");
                        expect(int_of("stdrsb", {Value::of_int(ch)}) == 0, "output", "stdrsb(" + c + ") does not read back 0 after " + p + "sb(" + c + ", 0)");
                    }
                    if (has(p + "sbdouble")) {
                        expect(double_of(p + "sbdouble", {Value::of_double(ch), Value::of_double(1.5)}) == 1.0, "output", p + "sbdouble(" + c + ", 1.5) does not return 1");
                        expect(int_of("stdrsb", {Value::of_int(ch)}) == 1, "output", "stdrsb(" + c + ") does not read back 1 after " + p + "sbdouble");
                    }
                    if (has(p + "sbstr")) {
                        expect(text_of(p + "sbstr", {Value::of_text(c.c_str()), Value::of_text("0.5")}) == "0.000000", "output", p + "sbstr(\"" + c + "\", \"0.5\") is not 0.000000");
                        expect(int_of("stdrsb", {Value::of_int(ch)}) == 0, "output", "stdrsb(" + c + ") does not read back 0 after " + p + "sbstr");
                    }
                }
                int_of("stdsb", {Value::of_int(ch), Value::of_int(saved)});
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
        const std::uint64_t signalling_bits = 0x7FF4000000000001;
        std::memcpy(&signalling_nan, &signalling_bits, sizeof signalling_nan);
        const std::vector<std::pair<double, std::string>> doubles = {
            {NAN, "nan"}, {signalling_nan, "signalling nan"}, {INFINITY, "inf"},
            {1e300, "1e300"}, {-1e300, "-1e300"}, {2147483648.0, "2147483648"}};
        const std::vector<std::string> texts = {"nan", "1e400", "-1e39", "0x1p2000", "1e-400"};
        host::TrapCatcher catcher;
        int checked = 0, trapped = 0;
        const auto try_call = [&](const catalogue::Function& f, const std::vector<Value>& args, const std::string& shown) {
            {
                const host::HostileFpSettings pascal_host;
                driver_.call(f.name, args);
            }
            ++checked;
            if (catcher.take_count() > 0) {
                ++trapped;
                add(false, "floating point", f.name + "(" + shown + ") raises " + host::TrapCatcher::describe(catcher.last_code()) +
                                                 " under a Pascal host's settings (x87 control 0x1332, MXCSR 0x1900)");
            }
        };
        for (const auto& f : catalogue::functions()) {
            if (!has(f.name) || f.args.empty()) continue;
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
        add(trapped == 0, "floating point", std::to_string(checked - trapped) + " of " + std::to_string(checked) +
                                                " calls raise no exception under a Pascal host's settings");
    }

    void check_error_values()
    {
        for (const char* prefix : {"std", "c"}) {
            const std::string p = prefix;
            const int analog_inputs = named_count({"nea", "nead"});
            const int analog_outputs = named_count({"nsa", "nsad"});
            const int binary_inputs = named_count({"neb"});
            const int relays = named_count({"nsb"});
            auto int_error = [&](const std::string& op, int ch, std::vector<Value> args) {
                if (!has(p + op)) return;
                const int got = int_of(p + op, args);
                expect(got == 777, "error value", p + op + "(" + std::to_string(ch) + ") gives " + std::to_string(got) + ", not 777");
            };
            auto double_error = [&](const std::string& op, int ch, std::vector<Value> args, double want) {
                if (!has(p + op)) return;
                const double got = double_of(p + op, args);
                expect(got == want, "error value", p + op + "(" + std::to_string(ch) + ") gives " + format_double(got) + ", not " + format_double(want));
            };
            auto text_error = [&](const std::string& op, const std::string& ch, std::vector<Value> args, const std::string& want) {
                if (!has(p + op)) return;
                const std::string got = text_of(p + op, args);
                expect(got == want, "error value", p + op + "(\"" + ch + "\") gives \"" + got + "\", not \"" + want + "\"");
            };
            for (int ch : {analog_inputs, INT_MAX}) {
                const std::string c = std::to_string(ch);
                int_error("ea", ch, {Value::of_int(ch)});
                double_error("ead", ch, {Value::of_int(ch)}, -777.0);
                double_error("eadouble", ch, {Value::of_double(ch)}, -777.0);
                text_error("eadstr", c, {Value::of_text(c.c_str())}, "-777.000000");
            }
            for (int ch : {binary_inputs, -1, INT_MAX}) {
                const std::string c = std::to_string(ch);
                int_error("eb", ch, {Value::of_int(ch)});
                double_error("ebdouble", ch, {Value::of_double(ch)}, 777.0);
                text_error("ebstr", c, {Value::of_text(c.c_str())}, "777.000000");
            }
            for (int ch : {analog_outputs, -1}) {
                const std::string c = std::to_string(ch);
                int_error("rsa", ch, {Value::of_int(ch)});
                double_error("rsad", ch, {Value::of_int(ch)}, -777.0);
                int_error("sa", ch, {Value::of_int(ch), Value::of_int(1)});
                double_error("sad", ch, {Value::of_int(ch), Value::of_double(1.0)}, -777.0);
                double_error("sadouble", ch, {Value::of_double(ch), Value::of_double(1.0)}, -777.0);
                text_error("sadstr", c, {Value::of_text(c.c_str()), Value::of_text("1")}, "-777.000000");
            }
            for (int ch : {relays, -1}) int_error("rsb", ch, {Value::of_int(ch)});
            for (const char* name_op : {"nea", "nead", "nsa", "nsad", "neb", "nsb"}) {
                if (has(p + name_op)) {
                    const std::string got = text_of(p + name_op, {Value::of_int(-1)});
                    expect(got.empty(), "error value", p + name_op + "(-1) gives \"" + got + "\", not the empty name");
                }
            }
        }
        summarize("error values", "answers for channels out of range are the error values");
    }
};

}  // namespace

int run_check(const Driver& driver, bool json, std::ostream& out)
{
    Checker checker(driver);
    checker.run();
    int failed = 0;
    for (const auto& f : checker.findings()) failed += !f.ok;
    const int total = static_cast<int>(checker.findings().size());
    if (json) {
        out << "{\n  \"library\": " << json_string(driver.path()) << ",\n  \"findings\": [";
        for (int i = 0; i < total; ++i) {
            const auto& f = checker.findings()[static_cast<std::size_t>(i)];
            out << (i ? ",\n" : "\n") << "    {\"ok\": " << (f.ok ? "true" : "false") << ", \"topic\": " << json_string(f.topic)
                << ", \"detail\": " << json_string(f.detail) << "}";
        }
        out << "\n  ],\n  \"failed\": " << failed << ",\n  \"conforms\": " << (failed ? "false" : "true") << "\n}\n";
    } else {
        out << "checking " << driver.path() << "\n";
        for (const auto& f : checker.findings()) out << (f.ok ? "ok    " : "FAIL  ") << f.topic << ": " << f.detail << "\n";
        out << (failed ? "does not conform: " + std::to_string(failed) + " finding" + (failed == 1 ? "" : "s") + " failed"
                       : "conforms: every finding holds")
            << "\n";
    }
    return failed ? kExitFindings : kExitOk;
}

}  // namespace fictif::probe
