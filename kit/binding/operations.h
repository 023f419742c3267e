// The native operations of the driver, over the device its device file
// describes: each tests the channel (the device's own test, or 0 to count - 1
// of its kind), calls the device for a channel it serves, and turns a
// channel it does not serve, or no answer, into the operation's error value.
// Inline, so that every entry of every flavour reaches the device's code
// without a second exported call; the device's code runs under the
// floating-point guard unless the device says it needs none.
#ifndef FICTIF_KIT_OPERATIONS_H
#define FICTIF_KIT_OPERATIONS_H

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <optional>
#include <string_view>
#include <type_traits>

#include "../settings/declared_settings.h"
#include "../settings/faults.h"
#include "../trace/trace.h"
#include "device_state.h"
#include "driver_kit.h"
#include "runtime_channels.h"
#include "error_values.h"
#include "fp_environment.h"
#include FICTIF_DEVICE_HEADER

static_assert(fictif::kit::contract::check_device<Device>(), "the device file breaks the kit's contract");

#ifdef FICTIF_DEVICE_FILE_NAME
static_assert(std::string_view(Device::file_name) == FICTIF_DEVICE_FILE_NAME,
              "the build read another file name from the device file than the device gives");
#endif

namespace fictif::device {

// What the device file gives, asked of any device type D: what a device
// leaves out takes the kit's default.
template <class D> concept has_analog_input_double_names = requires { D::analog_input_double_names; };
template <class D> concept has_analog_output_double_names = requires { D::analog_output_double_names; };
template <class D> concept has_floating_point_need = requires { D::needs_floating_point_guard; };
template <class D> concept has_answer_checks_choice = requires { D::checks_answers; };
// A device with settings (setting_keys.h), whose calls may be traced.
template <class D> concept has_settings = requires { D::setting_keys; };
// A device that describes its channels when it loads (runtime_channels.h)
// in place of name tables.
template <class D> concept describes_at_run_time = requires {
    { D::channels() } -> std::same_as<const kit::Channels&>;
};

// The name tables of a device that has them; a device described at run
// time has none, and its counts and names come from channels().
template <class D>
struct NameTables {
    static constexpr const auto& analog_inputs = D::analog_input_names;
    static constexpr const auto& analog_outputs = D::analog_output_names;
    static constexpr const auto& binary_inputs = D::binary_input_names;
    static constexpr const auto& relays = D::relay_names;
    static constexpr const auto& analog_input_doubles = []() -> const auto& {
        if constexpr (has_analog_input_double_names<D>) return D::analog_input_double_names;
        else return D::analog_input_names;
    }();
    static constexpr const auto& analog_output_doubles = []() -> const auto& {
        if constexpr (has_analog_output_double_names<D>) return D::analog_output_double_names;
        else return D::analog_output_names;
    }();
    static_assert(analog_input_doubles.count() == analog_inputs.count() &&
                      analog_output_doubles.count() == analog_outputs.count(),
                  "the double names of a kind name as many channels as its int names");
};

// The count of a kind: a constant for name tables, the current
// description's for a device described at run time.
template <class D, kit::Kind kind>
constexpr int channel_count()
{
    if constexpr (describes_at_run_time<D>) {
        return D::channels().count(kind);
    } else {
        using T = NameTables<D>;
        if constexpr (kind == kit::Kind::analog_input) return static_cast<int>(T::analog_inputs.count());
        else if constexpr (kind == kit::Kind::analog_output) return static_cast<int>(T::analog_outputs.count());
        else if constexpr (kind == kit::Kind::binary_input) return static_cast<int>(T::binary_inputs.count());
        else return static_cast<int>(T::relays.count());
    }
}
// Whether a kind surely has no channels: known at compile time only for
// name tables.
template <class D, kit::Kind kind>
constexpr bool has_no_channels()
{
    if constexpr (describes_at_run_time<D>) return false;
    else return channel_count<D, kind>() == 0;
}

// Whether the device's code runs under MaskedFloatingEnvironment.
template <class D>
constexpr bool needs_floating_guard()
{
    if constexpr (has_floating_point_need<D>) return D::needs_floating_point_guard;
    else return true;
}

// Whether the kit checks what passes between the host and the device: a
// NaN answer becomes the error value, a NaN or infinite write is refused
// before the device sees it, and an answer clears the device's state
// (device_state.h). Every device but one that says otherwise.
template <class D>
constexpr bool checks_answers()
{
    if constexpr (has_answer_checks_choice<D>) return D::checks_answers;
    else return true;
}

// Whether a double is a NaN, from its bits: no floating-point comparison,
// which a signalling NaN would flag.
inline bool is_nan(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & 0x7FF0000000000000u) == 0x7FF0000000000000u && (bits & 0x000FFFFFFFFFFFFFu) != 0;
}
inline bool is_finite(double value)
{
    return (std::bit_cast<std::uint64_t>(value) & 0x7FF0000000000000u) != 0x7FF0000000000000u;
}

// "ead(0) returned NaN", "sad(1) refused inf": the state a checked value
// leaves, made only when one is found.
[[gnu::noinline, gnu::cold]] inline void report_value(const char* stem, int channel, const char* what)
{
    char text[64];
    std::size_t n = 0;
    const auto put = [&](const char* part) {
        while (*part && n + 1 < sizeof text) text[n++] = *part++;
    };
    put(stem);
    put("(");
    char digits[12];
    int d = 0;
    unsigned v = channel < 0 ? 0u - static_cast<unsigned>(channel) : static_cast<unsigned>(channel);
    do digits[d++] = static_cast<char>('0' + v % 10), v /= 10;
    while (v != 0);
    if (channel < 0) put("-");
    while (d > 0) {
        const char digit[2] = {digits[--d], '\0'};
        put(digit);
    }
    put(") ");
    put(what);
    text[n] = '\0';
    kit::report_failure("", text);
}

// Whether a value the host writes is refused before the device sees it: a
// double that is NaN or infinite. An int is always a value.
template <class D>
bool refuses_value(const char*, int, int) { return false; }
template <class D>
bool refuses_value(const char* stem, int channel, double value)
{
    if constexpr (checks_answers<D>()) {
        if (!is_finite(value)) [[unlikely]] {
            report_value(stem, channel, is_nan(value) ? "refused NaN" : value > 0 ? "refused inf" : "refused -inf");
            return true;
        }
    }
    return false;
}
template <class D>
bool refuses_value(const char*, int) { return false; }

// A device with settings looks at its file again, at most every 250 ms,
// at the start of every call; a reading or a write then meets the faults
// of its [faults] section: true when the call is to give no answer. Out
// of line: one call in each of the many entries, not its body.
template <class D>
[[gnu::noinline]] bool attend_to_settings(int operation = kit::kNoOperation, int channel = 0)
{
    if constexpr (has_settings<D>) {
        if (kit::attend_to_settings(operation, channel)) [[unlikely]] {
            kit::trace_no_answer();
            return true;
        }
    }
    return false;
}

// Runs `code` out of line and opaque to the optimiser: the compiler may move
// arithmetic that touches no memory across the guard's loading of the
// controls, but not the arithmetic of a call it knows nothing of.
#if defined(__clang__)
#define FICTIF_KIT_OPAQUE gnu::noinline, clang::optnone
#else
#define FICTIF_KIT_OPAQUE gnu::noipa
#endif
template <class R, class Code>
[[FICTIF_KIT_OPAQUE]] R out_of_line(const Code& code)
{
    return code();
}

// The device's code `code` (a channel test and an operation), under the
// guard if the device needs one. Always inline: a double that a call of its
// own returned would travel on the x87 stack on 32-bit x86, and loading a
// subnormal there raises the denormal flag outside the guard; inside it,
// the guard puts the host's flags back.
template <class D, class R, class Code>
[[gnu::always_inline]] inline R device_code(const Code& code)
{
    if constexpr (needs_floating_guard<D>()) {
        const MaskedFloatingEnvironment guard;
        return out_of_line<R>(code);
    } else {
        return code();
    }
}

// The current description of a device described at run time, read under
// the guard of a device that needs one, as its operations are: reading it
// may load a file or a script, whose arithmetic must not reach the host's
// flags through a name operation either.
template <class D>
const kit::Channels& description()
{
    return *device_code<D, const kit::Channels*>([] { return &D::channels(); });
}

// Whether a channel is one of the `count` channels of its kind.
constexpr bool counted(int channel, int count) { return static_cast<unsigned>(channel) < static_cast<unsigned>(count); }

// The device's answer, or `error` for no answer. An answer clears the
// device's state; a NaN answer is none, and says so.
template <class D, class T, class A>
T answer_or(A&& answer, T error, const char* stem, int channel)
{
    T value;
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, std::optional<T>>) {
        if (!answer) {
            // A device with settings may be traced: the trace says "no
            // answer" rather than the error value.
            if constexpr (has_settings<D>) kit::trace_no_answer();
            return error;
        }
        value = *answer;
    } else {
        value = static_cast<T>(answer);
    }
    if constexpr (checks_answers<D>()) {
        if constexpr (std::is_same_v<T, double>) {
            if (is_nan(value)) [[unlikely]] {
                report_value(stem, channel, "returned NaN");
                if constexpr (has_settings<D>) kit::trace_no_answer();
                return error;
            }
        }
        kit::report_answer();
    }
    return value;
}

// Each operation: its channel test, the device's own or 0 to count - 1 of
// its kind, then the device's code for a channel it serves (inline in each
// entry, as device_code is, so that no double travels on the x87 stack); a channel not
// served gets `refused`, no answer the error value. A kind without channels
// needs no code, unless the device tests channels itself. Templates over
// the device type, so that what a device leaves out is never looked for.
#define FICTIF_KIT_UNPAREN(...) __VA_ARGS__
#define FICTIF_KIT_OPERATION(result, stem, kind, refused, parameters, arguments)                        \
    template <class D> concept has_##stem = requires parameters { D::stem arguments; };                 \
    template <class D> concept tests_##stem = requires(int channel) { D::serves_##stem(channel); };     \
    template <class D = Device>                                                                          \
    [[gnu::always_inline]] inline result stem parameters                                                 \
    {                                                                                                    \
        if constexpr (has_##stem<D>) {                                                                   \
            return device_code<D, result>([&]() -> result {                                              \
                bool served;                                                                             \
                if constexpr (tests_##stem<D>) served = D::serves_##stem(channel);                       \
                else served = counted(channel, channel_count<D, kit::Kind::kind>());                     \
                if (!served) return refused;                                                             \
                if (refuses_value<D>(#stem, FICTIF_KIT_UNPAREN arguments)) return kit::error_value<result>; \
                if (attend_to_settings<D>(static_cast<int>(kit::Operation::stem), channel))              \
                    return kit::error_value<result>;                                                     \
                return answer_or<D, result>(D::stem arguments, kit::error_value<result>, #stem, channel); \
            });                                                                                          \
        } else {                                                                                         \
            static_assert(!tests_##stem<D>, "a device that tests the channels of " #stem " gives its code"); \
            static_assert(describes_at_run_time<D> || has_no_channels<D, kit::Kind::kind>(),            \
                          "a kind with channels needs the code of " #stem);                              \
            return refused;                                                                              \
        }                                                                                                \
    }
FICTIF_KIT_OPERATION(int, ea, analog_input, kIntError, (int channel), (channel))
FICTIF_KIT_OPERATION(double, ead, analog_input, kDoubleError, (int channel), (channel))
FICTIF_KIT_OPERATION(int, sa, analog_output, kIntError, (int channel, int value), (channel, value))
FICTIF_KIT_OPERATION(double, sad, analog_output, kDoubleError, (int channel, double value), (channel, value))
FICTIF_KIT_OPERATION(int, rsa, analog_output, kIntError, (int channel), (channel))
FICTIF_KIT_OPERATION(double, rsad, analog_output, kDoubleError, (int channel), (channel))
FICTIF_KIT_OPERATION(int, eb, binary_input, kIntError, (int channel), (channel))
// The relay write has no error value: a channel that is no relay gets the
// value it was given back. A relay that does not answer gives 777.
FICTIF_KIT_OPERATION(int, sb, relay, value, (int channel, int value), (channel, value))
FICTIF_KIT_OPERATION(int, rsb, relay, kIntError, (int channel), (channel))
#undef FICTIF_KIT_OPERATION
#undef FICTIF_KIT_UNPAREN

// Each name table as pointers to its names, one per channel: a name is read
// with one load, and has one address in the whole driver.
template <const auto& table, std::size_t... channel>
constexpr auto pointers_to(std::index_sequence<channel...>)
{
    return std::array<const char*, sizeof...(channel)>{table[channel]...};
}
template <const auto& table>
inline constexpr auto name_pointers = pointers_to<table>(std::make_index_sequence<table.count()>{});

// The name of `channel` in `names`, or the empty name outside it.
inline constexpr char kNoName[] = "";
template <std::size_t N>
const char* name_in(const std::array<const char*, N>& names, int channel)
{
    if (!counted(channel, static_cast<int>(N))) return kNoName;
    return names[static_cast<std::size_t>(channel)];
}

// The name operations: from the name tables, or from the description
// current at the call, whose int and double names are the same.
#define FICTIF_KIT_NAME(stem, kind, table)                                                 \
    template <class D = Device>                                                             \
    const char* stem(int channel)                                                           \
    {                                                                                       \
        attend_to_settings<D>();                                                            \
        if constexpr (describes_at_run_time<D>) return description<D>().name(kit::Kind::kind, channel); \
        else return name_in(name_pointers<NameTables<D>::table>, channel);                  \
    }
FICTIF_KIT_NAME(nea, analog_input, analog_inputs)
FICTIF_KIT_NAME(nead, analog_input, analog_input_doubles)
FICTIF_KIT_NAME(nsa, analog_output, analog_outputs)
FICTIF_KIT_NAME(nsad, analog_output, analog_output_doubles)
FICTIF_KIT_NAME(neb, binary_input, binary_inputs)
FICTIF_KIT_NAME(nsb, relay, relays)
#undef FICTIF_KIT_NAME

// The device's last code, when the driver is unloaded.
template <class D> concept has_on_unload = requires { D::on_unload(); };
template <class D = Device>
void on_unload()
{
    if constexpr (has_on_unload<D>) device_code<D, void>([] { D::on_unload(); });
}

template <class D = Device>
const char* titre()
{
    attend_to_settings<D>();
    if constexpr (describes_at_run_time<D>) return description<D>().title;
    else return D::title;
}
// A device with settings adds their problems and the faults on to its
// detail, so that the host's panel shows a bad line of its file or a drill;
// then comes the device's state (device_state.h).
template <class D = Device>
const char* detail()
{
    attend_to_settings<D>();
    const char* text;
    if constexpr (describes_at_run_time<D>) text = description<D>().detail;
    else text = D::detail;
    if constexpr (has_settings<D>) text = kit::detail_with_problems(text);
    if constexpr (checks_answers<D>()) text = kit::detail_with_state(text);
    return text;
}

}  // namespace fictif::device

#endif
