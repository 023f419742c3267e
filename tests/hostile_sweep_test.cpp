// Every export, called with the arguments a careless or hostile host may
// pass (extreme channels, extreme doubles and NaNs, texts that are null,
// huge or garbage), under three floating-point settings: the default, a
// Pascal host's (invalid, zero-divide and overflow unmasked) and one that
// rounds upward, with those exceptions unmasked and the x87 unit at
// extended precision. No call raises an exception or crashes; each answers what the
// device model gives; the host's control word and MXCSR come back exactly; and
// no output changes but the one a write serves.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_fixture.h"
#include "device_model.h"
#include "fp_control.h"
#include "invoke.h"
#include "text_oracle.h"

namespace fictif::test {
namespace {

using catalogue::Flavour;
using catalogue::Function;
using catalogue::Kind;

const std::vector<int> kChannels = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2, 3, 4, 5, INT_MAX};

const std::vector<double> kDoubles = {
    0.0, -0.0, from_bits(1), from_bits(0x8000000000000001), 1.0, -1.9, 2.999, 3.0,
    1.7976931348623157e308, -1.7976931348623157e308, INFINITY, -INFINITY,
    from_bits(0x7FF8000000000000), from_bits(0xFFF8000000000123),  // quiet NaNs
    from_bits(0x7FF4000000000001), from_bits(0xFFF0000000000001),  // signalling NaNs
    2147483648.0, -2147483648.0, 2147483647.5, -2147483648.5,
};

[[maybe_unused]] bool is_signalling_nan(std::uint64_t b)
{
    return (b & 0x7FF0000000000000) == 0x7FF0000000000000 && (b & 0x000FFFFFFFFFFFFF) && !(b & 0x0008000000000000);
}

// The bits a host receives for a double result: on 32-bit Windows it comes
// back on the x87 stack, which holds a signalling NaN as the quiet one.
std::uint64_t as_returned(std::uint64_t b)
{
#if defined(_WIN32) && defined(__i386__)
    if (is_signalling_nan(b)) return b | 0x0008000000000000;
#endif
    return b;
}

// A text and what atof reads from it.
struct HostileText {
    std::string label;
    const char* text;
    double parsed;
};

std::vector<HostileText> hostile_texts()
{
    static std::vector<std::string> storage;
    storage.reserve(400);
    std::vector<HostileText> texts = {{"null", nullptr, 0.0}, {"empty", "", 0.0}};
    const auto keep = [](std::string s) {
        storage.push_back(std::move(s));
        return storage.back().c_str();
    };
    texts.push_back({"1 MiB of digits", keep(std::string(1 << 20, '7')), INFINITY});
    texts.push_back({"100000 spaces, 1", keep(std::string(100000, ' ') + "1"), 1.0});
    std::string garbage(1 << 20, 'x');
    garbage.replace(0, 3, "2.5");
    texts.push_back({"2.5 and 1 MiB of garbage", keep(garbage), 2.5});
    std::string nan_text = "nan(" + std::string(1 << 20, '9') + ")";
    texts.push_back({"nan( 1 MiB )", keep(nan_text), NAN});
    for (int byte = 1; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        const double parsed = c >= '0' && c <= '9' ? c - '0' : 0.0;
        texts.push_back({"byte " + std::to_string(byte), keep(std::string(1, c)), parsed});
    }
    return texts;
}

struct Environment {
    const char* name;
    FpControl control;
};

std::vector<Environment> environments()
{
    const FpControl normal = FpControl::read();
    return {{"default", normal}, {"Pascal host", kPascalHost}, {"rounding upward", rounding_upward_controls(normal)}};
}

std::string hex(std::uint64_t b)
{
    char s[24];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(b));
    return s;
}

// The result of a call as text, so the expected and the actual compare as
// one: a double by its bits, a text as itself.
std::string shown(const host::Value& v, Kind kind)
{
    switch (kind) {
    case Kind::Int: return std::to_string(v.i);
    case Kind::Double: return hex(bits(v.d));
    case Kind::Text:
    case Kind::Name: return v.text ? std::string(v.text) : std::string("(null)");
    }
    return "?";
}

// Whether the write `f` serves takes an int value natively: the floating and
// text flavours truncate its value as they truncate a channel.
bool int_value(const Function& f)
{
    const auto native = catalogue::find("std" + f.stem);
    return native && native->args.size() == 2 && native->args[1] == Kind::Int;
}

// What the model answers for `f`, shown as a host receives it. A flavour
// the catalogue gains fails the build here (-Wswitch) until it is swept.
std::string expected_result(const Function& f, const model::Operation& op, int channel, double value,
                            OutputSnapshot& outputs)
{
    if (op.name) return op.name(channel);
    const double r = op.answer(channel, value, outputs);
    outputs.analog_double = from_bits(as_returned(bits(outputs.analog_double)));  // as stdrsad shows it
    switch (f.flavour) {
    case Flavour::Text: return narrowed_fixed6(r);
    case Flavour::Native:
    case Flavour::Floating: break;
    }
    if (f.result == Kind::Int) return std::to_string(static_cast<int>(r));
    return hex(as_returned(bits(r)));
}

class HostileSweep : public FreshLibrary<> {
protected:
    void SetUp() override
    {
        FreshLibrary::SetUp();
        std_ops_ = bind_native(library(), Entry::Std);
    }
    void TearDown() override
    {
        EXPECT_EQ(failures_, 0);
        std::printf("%ld calls under %zu environments\n", calls_, environments().size());
        FreshLibrary::TearDown();
    }

    OutputSnapshot outputs() const { return read_outputs(std_ops_); }

    // Calls `f` with `args` under each environment and checks the result is
    // `expected`, the host's controls come back and the outputs are
    // `expected_outputs`. The text flavour puts the host's MXCSR back bit for
    // bit; the others leave its controls as they were and may raise the
    // inexact flag, as any arithmetic does.
    void under_each_environment(const Function& f, const std::vector<host::Value>& args, const std::string& what,
                                const std::string& expected, const OutputSnapshot& expected_outputs)
    {
        void* address = library().symbol(f.name);
        ASSERT_NE(address, nullptr) << f.name;
        const std::uint32_t compared = f.flavour == Flavour::Text ? ~0u : ~0x3Fu;
        for (const Environment& env : environments()) {
            const FpControl saved = FpControl::read();
#if defined(__i386__)
            // The model's double answers travel on the x87 stack, where a
            // signalling NaN leaves the invalid flag raised: clear it, or
            // unmasking would trap on the test's own flag.
            __asm__ volatile("fnclex");
#endif
            env.control.write();
            const FpControl host = FpControl::read();
            const std::string result = shown(host::invoke(address, f, args), f.result);
            const FpControl after = FpControl::read();
            saved.write();
            ++calls_;
            OutputSnapshot now = outputs();
            // A NaN text keeps the payload its chars spell: compare the stored value's class only.
            if (f.flavour == Flavour::Text && std::isnan(now.analog_double) && std::isnan(expected_outputs.analog_double))
                now.analog_double = expected_outputs.analog_double;
            const bool ok = result == expected && (after.mxcsr & compared) == (host.mxcsr & compared) &&
                            after.x87 == host.x87 && now == expected_outputs;
            if (!ok && ++failures_ <= 20) {
                ADD_FAILURE() << f.name << "(" << what << ") under " << env.name << ": result " << result
                              << " (expected " << expected << "), mxcsr " << std::hex << after.mxcsr << " (was "
                              << host.mxcsr << "), x87 " << after.x87 << " (was " << host.x87 << ")"
                              << (now == expected_outputs ? "" : ", outputs differ from the model's");
            }
        }
    }

    // Every function of `flavour`, with each of `cases(f)`: the arguments,
    // the label, and the channel and value the device sees.
    struct Call {
        std::vector<host::Value> args;
        std::string what;
        int channel;
        double value;
    };
    template <class Cases>
    void sweep(Flavour flavour, Cases cases)
    {
        for (const Function& f : catalogue::functions()) {
            if (f.flavour != flavour) continue;
            const model::Operation& op = model::of(f.stem);
            for (const Call& c : cases(f, op)) {
                OutputSnapshot expected_outputs = outputs();
                const std::string expected = expected_result(f, op, c.channel, c.value, expected_outputs);
                under_each_environment(f, c.args, c.what, expected, expected_outputs);
            }
        }
    }

    NativeOps std_ops_;  // for reading the outputs
    long calls_ = 0;
    int failures_ = 0;
};

TEST_F(HostileSweep, NativeFlavour)
{
    sweep(Flavour::Native, [](const Function& f, const model::Operation& op) {
        std::vector<Call> calls;
        const std::vector<int> channels = f.args.empty() ? std::vector<int>{0} : kChannels;
        const bool double_value = op.writes && f.args[1] == Kind::Double;
        const std::vector<double> values = !op.writes ? std::vector<double>{0} : double_value ? kDoubles
                                                                                            : std::vector<double>{-1, 0, 5};
        for (const int channel : channels) {
            for (const double v : values) {
                std::vector<host::Value> args;
                if (!f.args.empty()) args.push_back(host::Value::of_int(channel));
                if (op.writes) args.push_back(double_value ? host::Value::of_double(v)
                                                           : host::Value::of_int(static_cast<int>(v)));
                calls.push_back({args, std::to_string(channel) + ", " + hex(bits(v)), channel, v});
            }
        }
        return calls;
    });
}

TEST_F(HostileSweep, FloatingFlavour)
{
    sweep(Flavour::Floating, [](const Function& f, const model::Operation& op) {
        std::vector<Call> calls;
        for (const double c : kDoubles) {
            for (const double v : op.writes ? kDoubles : std::vector<double>{0}) {
                std::vector<host::Value> args = {host::Value::of_double(c)};
                if (op.writes) args.push_back(host::Value::of_double(v));
                const double value = int_value(f) ? truncated_to_int(v) : v;
                calls.push_back({args, hex(bits(c)) + ", " + hex(bits(v)), truncated_to_int(c), value});
            }
        }
        return calls;
    });
}

// Each hostile text as the channel (the value "2.5") and, for a write, as
// the value (channel "0").
TEST_F(HostileSweep, TextFlavour)
{
    const std::vector<HostileText> texts = hostile_texts();
    sweep(Flavour::Text, [&](const Function& f, const model::Operation& op) {
        std::vector<Call> calls;
        for (const HostileText& t : texts) {
            for (int as_value = 0; as_value < (op.writes ? 2 : 1); ++as_value) {
                const double channel = as_value ? 0.0 : t.parsed;
                const double parsed_value = as_value ? t.parsed : 2.5;
                std::vector<host::Value> args = {host::Value::of_text(as_value ? "0" : t.text)};
                if (op.writes) args.push_back(host::Value::of_text(as_value ? t.text : "2.5"));
                const double value = int_value(f) ? truncated_to_int(parsed_value) : parsed_value;
                calls.push_back({args, as_value ? "\"0\", " + t.label : t.label, truncated_to_int(channel), value});
            }
        }
        return calls;
    });
}

}  // namespace
}  // namespace fictif::test
