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
#include <cstddef>
#include <utility>
#include <optional>
#include <string_view>
#include <type_traits>

#include "driver_kit.h"
#include "error_values.h"
#include "fp_environment.h"
#include FICTIF_DEVICE_HEADER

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

template <class D>
constexpr const auto& analog_input_double_names_of()
{
    if constexpr (has_analog_input_double_names<D>) return D::analog_input_double_names;
    else return D::analog_input_names;
}
template <class D>
constexpr const auto& analog_output_double_names_of()
{
    if constexpr (has_analog_output_double_names<D>) return D::analog_output_double_names;
    else return D::analog_output_names;
}

// The device's name tables, and the count of each kind of channel.
inline constexpr const auto& analog_input_names = Device::analog_input_names;
inline constexpr const auto& analog_input_double_names = analog_input_double_names_of<Device>();
inline constexpr const auto& analog_output_names = Device::analog_output_names;
inline constexpr const auto& analog_output_double_names = analog_output_double_names_of<Device>();
inline constexpr const auto& binary_input_names = Device::binary_input_names;
inline constexpr const auto& relay_names = Device::relay_names;

inline constexpr int kAnalogInputCount = static_cast<int>(analog_input_names.count());
inline constexpr int kAnalogOutputCount = static_cast<int>(analog_output_names.count());
inline constexpr int kBinaryInputCount = static_cast<int>(binary_input_names.count());
inline constexpr int kRelayCount = static_cast<int>(relay_names.count());
static_assert(analog_input_double_names.count() == analog_input_names.count() &&
                  analog_output_double_names.count() == analog_output_names.count(),
              "the double names of a kind name as many channels as its int names");

// Whether the device's code runs under MaskedFloatingEnvironment.
template <class D>
constexpr bool needs_floating_guard()
{
    if constexpr (has_floating_point_need<D>) return D::needs_floating_point_guard;
    else return true;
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
// guard if the device needs one.
template <class D, class R, class Code>
R device_code(const Code& code)
{
    if constexpr (needs_floating_guard<D>()) {
        const MaskedFloatingEnvironment guard;
        return out_of_line<R>(code);
    } else {
        return code();
    }
}

// Whether a channel is one of the `count` channels of its kind.
constexpr bool counted(int channel, int count) { return static_cast<unsigned>(channel) < static_cast<unsigned>(count); }

// The device's answer, or `error` for no answer.
template <class T, class A>
T answer_or(A&& answer, T error)
{
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, std::optional<T>>) return answer ? *answer : error;
    else return static_cast<T>(answer);
}

// Each operation: its channel test, the device's own or 0 to count - 1 of
// its kind, then the device's code for a channel it serves; a channel not
// served gets `refused`, no answer the error value. A kind without channels
// needs no code, unless the device tests channels itself. Templates over
// the device type, so that what a device leaves out is never looked for.
#define FICTIF_KIT_OPERATION(result, stem, count, refused, parameters, arguments)                       \
    template <class D> concept has_##stem = requires parameters { D::stem arguments; };                 \
    template <class D> concept tests_##stem = requires(int channel) { D::serves_##stem(channel); };     \
    template <class D = Device>                                                                          \
    result stem parameters                                                                               \
    {                                                                                                    \
        if constexpr (has_##stem<D>) {                                                                   \
            return device_code<D, result>([&]() -> result {                                              \
                bool served;                                                                             \
                if constexpr (tests_##stem<D>) served = D::serves_##stem(channel);                       \
                else served = counted(channel, count);                                                   \
                if (!served) return refused;                                                             \
                return answer_or<result>(D::stem arguments, kit::error_value<result>);                   \
            });                                                                                          \
        } else {                                                                                         \
            static_assert(!tests_##stem<D>, "a device that tests the channels of " #stem " gives its code"); \
            static_assert(count == 0 || has_##stem<D>, "a kind with channels needs the code of " #stem); \
            return refused;                                                                              \
        }                                                                                                \
    }
FICTIF_KIT_OPERATION(int, ea, kAnalogInputCount, kIntError, (int channel), (channel))
FICTIF_KIT_OPERATION(double, ead, kAnalogInputCount, kDoubleError, (int channel), (channel))
FICTIF_KIT_OPERATION(int, sa, kAnalogOutputCount, kIntError, (int channel, int value), (channel, value))
FICTIF_KIT_OPERATION(double, sad, kAnalogOutputCount, kDoubleError, (int channel, double value), (channel, value))
FICTIF_KIT_OPERATION(int, rsa, kAnalogOutputCount, kIntError, (int channel), (channel))
FICTIF_KIT_OPERATION(double, rsad, kAnalogOutputCount, kDoubleError, (int channel), (channel))
FICTIF_KIT_OPERATION(int, eb, kBinaryInputCount, kIntError, (int channel), (channel))
// The relay write has no error value: a channel that is no relay gets the
// value it was given back. A relay that does not answer gives 777.
FICTIF_KIT_OPERATION(int, sb, kRelayCount, value, (int channel, int value), (channel, value))
FICTIF_KIT_OPERATION(int, rsb, kRelayCount, kIntError, (int channel), (channel))
#undef FICTIF_KIT_OPERATION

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

inline const char* nea(int channel) { return name_in(name_pointers<analog_input_names>, channel); }
inline const char* nead(int channel) { return name_in(name_pointers<analog_input_double_names>, channel); }
inline const char* nsa(int channel) { return name_in(name_pointers<analog_output_names>, channel); }
inline const char* nsad(int channel) { return name_in(name_pointers<analog_output_double_names>, channel); }
inline const char* neb(int channel) { return name_in(name_pointers<binary_input_names>, channel); }
inline const char* nsb(int channel) { return name_in(name_pointers<relay_names>, channel); }
inline const char* titre() { return Device::title; }
inline const char* detail() { return Device::detail; }

}  // namespace fictif::device

#endif
