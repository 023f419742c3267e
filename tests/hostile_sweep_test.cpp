// Every export, called with the arguments a careless or hostile host may
// pass (extreme channels, extreme doubles and NaNs, texts that are null,
// huge or garbage), under three floating-point settings: the default, a
// Pascal host's (invalid, zero-divide and overflow unmasked) and one that
// rounds upward, with those exceptions unmasked and the x87 unit at
// extended precision. No call raises an exception or crashes; each answers what the
// operation gives; the host's control word and MXCSR come back exactly; and
// no output changes but the one a write serves.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_api.h"
#include "fictif.h"
#include "fp_control.h"
#include "invoke.h"
#include "library.h"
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

// The output memory and what a call should leave in it.
struct Outputs {
    int analog_int = 0;
    std::uint64_t analog_double = 0;
    int relays[4] = {};
    bool operator==(const Outputs& o) const
    {
        return analog_int == o.analog_int && analog_double == o.analog_double &&
               std::memcmp(relays, o.relays, sizeof relays) == 0;
    }
};

class HostileSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = std::make_unique<Library>(built_library_path());
        ASSERT_TRUE(library_->loaded()) << library_->error();
        std_ops_ = bind_native(*library_, Entry::Std);
    }

    Outputs outputs() const
    {
        Outputs o;
        o.analog_int = std_ops_.rsa(0);
        o.analog_double = bits(std_ops_.rsad(0));
        for (int r = 0; r < 4; ++r) o.relays[r] = std_ops_.rsb(r);
        return o;
    }

    // What a write leaves: the model of the device's output memory.
    static void apply_write(const std::string& stem, int channel, double value, int int_value, Outputs& o)
    {
        if (stem == "sa" && channel == 0) o.analog_int = int_value;
        if (stem == "sad" && channel == 0) o.analog_double = as_returned(bits(value));  // as stdrsad shows it
        if (stem == "sb" && channel >= 0 && channel < 4) o.relays[channel] = int_value != 0;
    }

    std::unique_ptr<Library> library_;
    NativeOps std_ops_;  // for reading the outputs
    long calls_ = 0;
    int failures_ = 0;

    // Runs `call` under each environment; it returns the result as text
    // (bits for doubles) so the three can be compared. Checks the
    // environment comes back and the outputs are as `expected_outputs`.
    // The text flavour puts the host's MXCSR back bit for bit; the others
    // leave its controls as they were and may raise the inexact flag, as
    // any arithmetic does.
    template <class Call>
    void under_each_environment(const std::string& what, Call call, const std::string& expected,
                                const Outputs& expected_outputs, bool exact_flags)
    {
        const std::uint32_t compared = exact_flags ? ~0u : ~0x3Fu;
        for (const Environment& env : environments()) {
            const FpControl saved = FpControl::read();
            env.control.write();
            const FpControl host = FpControl::read();
            const std::string result = call();
            const FpControl after = FpControl::read();
            saved.write();
            ++calls_;
            const Outputs now = outputs();
            const bool ok = result == expected && (after.mxcsr & compared) == (host.mxcsr & compared) && after.x87 == host.x87 &&
                            now == expected_outputs;
            if (!ok && ++failures_ <= 20) {
                ADD_FAILURE() << what << " under " << env.name << ": result " << result << " (expected " << expected
                              << "), mxcsr " << std::hex << after.mxcsr << " (was " << host.mxcsr << "), x87 "
                              << after.x87 << " (was " << host.x87 << ")" << (now == expected_outputs ? "" : ", outputs changed");
            }
        }
    }
};

std::string hex(std::uint64_t b)
{
    char s[24];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(b));
    return s;
}

// Calls an export as the probe does: by the signature its name gives.
template <class R, class... A>
R call(void* address, const Function& f, A... a)
{
    [[maybe_unused]] const auto value_of = [](auto v) {
        if constexpr (std::is_same_v<decltype(v), int>) return host::Value::of_int(v);
        else if constexpr (std::is_same_v<decltype(v), double>) return host::Value::of_double(v);
        else return host::Value::of_text(v);
    };
    const host::Value result = host::invoke(address, f, {value_of(a)...});
    if constexpr (std::is_same_v<R, int>) return result.i;
    else if constexpr (std::is_same_v<R, double>) return result.d;
    else return result.text;
}

TEST_F(HostileSweep, EveryExportAnswersUnderHostileArgumentsAndSettings)
{
    const std::vector<HostileText> texts = hostile_texts();
    for (const Function& f : catalogue::functions()) {
        void* address = library_->symbol(f.name);
        ASSERT_NE(address, nullptr) << f.name;
        const std::string& stem = f.stem;
        const bool name_op = f.result == Kind::Name;
        const bool write = stem == "sa" || stem == "sad" || stem == "sb";
        // The std native operation a flavour ends in, for the expected result.
        void* native = library_->symbol("std" + stem);
        const Function native_f = *catalogue::find("std" + stem);

        if (f.flavour == Flavour::Native && f.args.empty()) {
            const char* expected = call<const char*>(native, native_f);
            under_each_environment(f.name, [&] { return std::string(call<const char*>(address, f)); }, expected, outputs(),
                                   false);
        } else if (f.flavour == Flavour::Native) {
            for (const int channel : kChannels) {
                const std::vector<double> values =
                    f.args.size() == 1 ? std::vector<double>{0} : stem == "sad" ? kDoubles : std::vector<double>{-1, 0, 5};
                for (const double v : values) {
                    const std::string what = f.name + "(" + std::to_string(channel) + ", " + hex(bits(v)) + ")";
                    Outputs expected_outputs = outputs();
                    std::string expected;
                    std::function<std::string()> invoke;
                    if (f.args.size() == 1 && f.result == Kind::Int) {
                        // The read-backs and inputs, from the model.
                        const Outputs o = expected_outputs;
                        const int r = stem == "ea"    ? (channel > 2 ? 777 : static_cast<int>(static_cast<std::uint32_t>(channel) * 3u))
                                      : stem == "eb"  ? (channel == 0 || channel == 1 ? channel : 777)
                                      : stem == "rsa" ? (channel == 0 ? o.analog_int : 777)
                                                      : (channel >= 0 && channel < 4 ? o.relays[channel] : 777);
                        expected = std::to_string(r);
                        invoke = [&] { return std::to_string(call<int>(address, f, channel)); };
                    } else if (f.args.size() == 1 && f.result == Kind::Double) {
                        const double r = stem == "ead" ? (channel > 2 ? -777.0 : channel * 3.33)
                                                       : (channel == 0 ? from_bits(expected_outputs.analog_double) : -777.0);
                        expected = hex(as_returned(bits(r)));
                        invoke = [&] { return hex(bits(call<double>(address, f, channel))); };
                    } else if (name_op) {
                        expected = call<const char*>(native, native_f, channel);
                        invoke = [&] { return std::string(call<const char*>(address, f, channel)); };
                    } else if (stem == "sad") {
                        expected = hex(as_returned(bits(channel == 0 ? v : -777.0)));
                        invoke = [&] { return hex(bits(call<double>(address, f, channel, v))); };
                    } else {
                        const int value = static_cast<int>(v);
                        expected = std::to_string(stem == "sa" && channel != 0 ? 777 : value);
                        invoke = [&, value] { return std::to_string(call<int>(address, f, channel, value)); };
                    }
                    if (write) apply_write(stem, channel, v, stem == "sad" ? 0 : static_cast<int>(v), expected_outputs);
                    under_each_environment(what, invoke, expected, expected_outputs, false);
                }
            }
        } else if (f.flavour == Flavour::Floating) {
            for (const double c : kDoubles) {
                for (const double v : f.args.size() == 1 ? std::vector<double>{0} : kDoubles) {
                    const std::string what = f.name + "(" + hex(bits(c)) + ", " + hex(bits(v)) + ")";
                    const int channel = truncated_to_int(c);
                    Outputs expected_outputs = outputs();
                    std::string expected;
                    std::function<std::string()> invoke;
                    if (name_op) {
                        expected = call<const char*>(native, native_f, channel);
                        invoke = [&] { return std::string(call<const char*>(address, f, c)); };
                    } else if (f.args.size() == 1) {
                        const double r = stem == "ead" ? (channel > 2 ? -777.0 : channel * 3.33)
                                                       : (channel == 0 || channel == 1 ? channel : 777.0);
                        expected = hex(bits(r));
                        invoke = [&] { return hex(bits(call<double>(address, f, c))); };
                    } else {
                        const double r = stem == "sad" ? (channel == 0 ? v : -777.0) : static_cast<double>(truncated_to_int(v));
                        expected = hex(as_returned(bits(r)));
                        invoke = [&] { return hex(bits(call<double>(address, f, c, v))); };
                    }
                    if (write) apply_write(stem, channel, v, truncated_to_int(v), expected_outputs);
                    under_each_environment(what, invoke, expected, expected_outputs, false);
                }
            }
        } else {
            // The text flavour: each hostile text as the channel (the value
            // "2.5") and, for a write, as the value (channel "0"). The text
            // must be what the same call gives in the default environment; the
            // value stored must be what atof reads.
            for (const HostileText& t : texts) {
                for (int as_value = 0; as_value < (f.args.size() == 2 ? 2 : 1); ++as_value) {
                    const char* channel_text = as_value ? "0" : t.text;
                    const char* value_text = as_value ? t.text : "2.5";
                    const std::string what = f.name + "(" + (as_value ? "\"0\", " + t.label : t.label) + ")";
                    const auto invoke = [&] {
                        const char* r = f.args.size() == 1 ? call<const char*>(address, f, channel_text)
                                                           : call<const char*>(address, f, channel_text, value_text);
                        return r ? std::string(r) : std::string("(null)");
                    };
                    Outputs expected_outputs = outputs();
                    const std::string expected = invoke();  // in the default environment
                    const double channel_value = as_value ? 0.0 : t.parsed;
                    const double value = as_value ? t.parsed : 2.5;
                    if (write) {
                        apply_write(stem, truncated_to_int(channel_value), value, truncated_to_int(value), expected_outputs);
                        // NaN texts keep the payload their chars spell: compare the stored value's class only.
                        Outputs now = outputs();
                        if (std::isnan(value) && std::isnan(from_bits(now.analog_double))) expected_outputs.analog_double = now.analog_double;
                        EXPECT_TRUE(now == expected_outputs) << what << ": outputs after the call in the default environment";
                    }
                    under_each_environment(what, invoke, expected, expected_outputs, true);
                }
            }
        }
    }
    EXPECT_EQ(failures_, 0);
    std::printf("%ld calls of %zu exports with %zu hostile texts under %zu environments\n", calls_,
                catalogue::functions().size(), texts.size(), environments().size());
}

}  // namespace
}  // namespace fictif::test
