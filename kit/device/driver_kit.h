// What a device file includes: the vocabulary it describes its device in.
// Beside it in kit/device/, what a device's code may also use: lock.h (the
// fair, constant-initialised lock), driver_folder.h (the driver's folder,
// included here), fp_environment.h (the floating-point environments),
// device_state.h (what keeps the device from answering, for its detail:
// included here).
//
// A device file defines one `struct Device`; the kit builds the whole driver
// (both prefixes, every flavour, the decorated names, DllMain, DllClass, the
// export list and the version resource) from it. It holds:
//
//   static constexpr char file_name[] = "mydevice";   // mydevice.dll, libmydevice.so
//   static constexpr char title[] = "...";             // stdtitre, Windows-1252
//   static constexpr char detail[] = "...";            // stddetail, Windows-1252
//
//   // The names of each kind's channels, from channel 0: their number is
//   // the count of the kind. Windows-1252 ("\xE9" is "é").
//   static constexpr auto analog_input_names = fictif::kit::names("...", "...");   // stdnea
//   static constexpr auto analog_output_names = fictif::kit::names("...");         // stdnsa
//   static constexpr auto binary_input_names = fictif::kit::names("...", "...");   // stdneb
//   static constexpr auto relay_names = fictif::kit::names("...");                 // stdnsb
//   // Optional: other names for the double operations (stdnead, stdnsad);
//   // without them those operations give the names above.
//   static constexpr auto analog_input_double_names = fictif::kit::names(...);
//   static constexpr auto analog_output_double_names = fictif::kit::names(...);
//
//   // Or, in place of title, detail and every name table: the channels the
//   // device describes when it loads (from a script, a configuration file,
//   // the instrument), read at each call; runtime_channels.h says how.
//   static const fictif::kit::Channels& channels();
//
//   // The operations, called only for a channel the kind serves. Each
//   // returns its result, or an Answer<result> that may be no_answer.
//   static Answer<int> ea(int channel);                     // analog input, int
//   static Answer<double> ead(int channel);                 // analog input, double
//   static Answer<int> sa(int channel, int value);          // analog output, int: the value stored
//   static Answer<double> sad(int channel, double value);   // analog output, double: the value stored
//   static Answer<int> rsa(int channel);                    // read back of sa
//   static Answer<double> rsad(int channel);                // read back of sad
//   static Answer<int> eb(int channel);                     // binary input: 0 or 1
//   static Answer<int> sb(int channel, int value);          // relay: on when value != 0; returns value
//   static Answer<int> rsb(int channel);                    // relay read back: 0 or 1
//
// A kind without channels needs none of its operations. Everything else is
// optional:
//
//   // A channel test of the device's own for an operation, in place of
//   // "0 to count - 1"; e.g. serves_ea, serves_rsb.
//   static bool serves_ea(int channel);
//   // false: the device's code keeps to exact, exception-free arithmetic and
//   // needs no protection from the host's floating-point settings (it then
//   // pays nothing for it). Without it, every call into the device runs with
//   // every floating-point exception masked and rounding to nearest, and the
//   // host's settings are put back after.
//   static constexpr bool needs_floating_point_guard = false;
//   // false: the kit hands the device's double answers to the host, and the
//   // host's doubles to the device, as they are, NaN and infinities
//   // included, and keeps no state for the detail (device_state.h). Without
//   // it, a NaN answer becomes the error value and the detail names it
//   // ("ead(0) returned NaN"), a NaN or infinite write is refused before the
//   // device sees it ("sad(0) refused NaN"), and a call that answers clears
//   // the state the device reported.
//   static constexpr bool checks_answers = false;
//   // Called once when the driver is unloaded (FreeLibrary, dlclose), after
//   // the host's last call and with no lock of the kit held: close the
//   // device's port or socket there. On Windows it runs from DllMain, under
//   // the loader lock: close handles and sockets, free memory, but join or
//   // wait for no thread, load or free no library (no LoadLibrary, no
//   // FreeLibrary, no WSACleanup) and take no lock another thread may hold.
//   // On Windows it is not called when the process exits: the system has
//   // then stopped the host's other threads, maybe inside the device's
//   // code, and closes every handle itself. Elsewhere it runs at exit too.
//   static void on_unload();
//
// The kit checks these members when it builds the driver: a member that is
// not static, has the wrong return or argument type, or a misspelt name the
// kit knows (serve_ea, needs_fp_guard) stops the build with a message that
// names it.
#ifndef FICTIF_KIT_DRIVER_KIT_H
#define FICTIF_KIT_DRIVER_KIT_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

#include "device_state.h"
#include "most_channels.h"
#include "driver_folder.h"

#include "../settings/settings.h"

namespace fictif::kit {

// What an operation of a device gives: its result, or no answer (the device
// is unplugged, or did not answer in time). The kit turns no answer into the
// operation's error value in every flavour: 777, -777.0, "-777.000000".
template <class T>
using Answer = std::optional<T>;
inline constexpr std::nullopt_t no_answer = std::nullopt;

// The names of one kind's channels, each stored whole in the table: a name
// has one address wherever the driver returns it.
template <std::size_t Count, std::size_t Capacity>
struct NameTable {
    std::array<std::array<char, Capacity>, Count> texts;

    static constexpr std::size_t count() { return Count; }
    constexpr const char* operator[](std::size_t channel) const { return texts[channel].data(); }
};

// names("entr\xE9" "e 0", "entr\xE9" "e 1"): a table of NUL-terminated
// Windows-1252 names, channel 0 first.
template <std::size_t... Sizes>
constexpr auto names(const char (&... texts)[Sizes])
{
    static_assert(sizeof...(Sizes) <= kMostChannelsPerKind,
                  "names(): more channels of one kind than a host looks for (kMostChannelsPerKind)");
    constexpr std::size_t capacity = std::max({std::size_t{1}, Sizes...});
    NameTable<sizeof...(Sizes), capacity> table{};
    std::size_t channel = 0;
    [[maybe_unused]] const auto put = [&](const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) table.texts[channel][i] = text[i];
        ++channel;
    };
    (put(texts, Sizes), ...);
    return table;
}


// The checks of a device file's members, made by the kit on the device the
// driver is built from: check_device<Device>() is true, or a static_assert
// names the member and what is wrong with it.
namespace contract {

// A static function's type, return and arguments, noexcept or not.
template <class F> struct Function {
    static constexpr bool is_static_function = false;
    using Result = void;
    using Arguments = void;
};
template <class R, class... A> struct Function<R (*)(A...)> {
    static constexpr bool is_static_function = true;
    using Result = R;
    using Arguments = void(A...);
};
template <class R, class... A> struct Function<R (*)(A...) noexcept> : Function<R (*)(A...)> {};

// An operation `stem` of result R and arguments A: when the device gives a
// member of that name (one, not overloaded), it is a static function, of
// the arguments A, returning R or Answer<R>.
#define FICTIF_KIT_CHECK_OPERATION(stem, R, arguments, signature)                                           \
    if constexpr (requires { &D::stem; }) {                                                                 \
        using F = Function<decltype(&D::stem)>;                                                             \
        static_assert(F::is_static_function, "Device::" #stem " must be a static function: " signature);   \
        if constexpr (F::is_static_function) {                                                              \
            static_assert(std::is_same_v<typename F::Arguments, void arguments>,                            \
                          "Device::" #stem " has the wrong argument types: " signature);                   \
            static_assert(std::is_same_v<typename F::Result, R> || std::is_same_v<typename F::Result, Answer<R>>, \
                          "Device::" #stem " has the wrong return type: " signature);                      \
        }                                                                                                   \
    }                                                                                                       \
    if constexpr (requires { &D::serves_##stem; }) {                                                        \
        using F = Function<decltype(&D::serves_##stem)>;                                                    \
        static_assert(F::is_static_function && std::is_same_v<typename F::Arguments, void(int)> &&          \
                          std::is_same_v<typename F::Result, bool>,                                        \
                      "Device::serves_" #stem " must be static bool serves_" #stem "(int channel)");       \
    }                                                                                                       \
    static_assert(!requires { &D::serve_##stem; }, "Device::serve_" #stem " is misspelt: serves_" #stem);   \
    static_assert(!requires { &D::served_##stem; }, "Device::served_" #stem " is misspelt: serves_" #stem);

// A name the kit does not read, though a device may mean one it reads.
#define FICTIF_KIT_CHECK_SPELLING(wrong, right) \
    static_assert(!requires { &D::wrong; }, "Device::" #wrong " is misspelt: " #right);

template <class D>
constexpr bool check_device()
{
    FICTIF_KIT_CHECK_OPERATION(ea, int, (int), "static Answer<int> ea(int channel)")
    FICTIF_KIT_CHECK_OPERATION(ead, double, (int), "static Answer<double> ead(int channel)")
    FICTIF_KIT_CHECK_OPERATION(sa, int, (int, int), "static Answer<int> sa(int channel, int value)")
    FICTIF_KIT_CHECK_OPERATION(sad, double, (int, double), "static Answer<double> sad(int channel, double value)")
    FICTIF_KIT_CHECK_OPERATION(rsa, int, (int), "static Answer<int> rsa(int channel)")
    FICTIF_KIT_CHECK_OPERATION(rsad, double, (int), "static Answer<double> rsad(int channel)")
    FICTIF_KIT_CHECK_OPERATION(eb, int, (int), "static Answer<int> eb(int channel)")
    FICTIF_KIT_CHECK_OPERATION(sb, int, (int, int), "static Answer<int> sb(int channel, int value)")
    FICTIF_KIT_CHECK_OPERATION(rsb, int, (int), "static Answer<int> rsb(int channel)")

    if constexpr (requires { &D::needs_floating_point_guard; }) {
        static_assert(std::is_same_v<decltype(D::needs_floating_point_guard), const bool>,
                      "Device::needs_floating_point_guard must be static constexpr bool");
    }
    if constexpr (requires { &D::checks_answers; }) {
        static_assert(std::is_same_v<decltype(D::checks_answers), const bool>,
                      "Device::checks_answers must be static constexpr bool");
    }
    FICTIF_KIT_CHECK_SPELLING(check_answers, checks_answers)
    FICTIF_KIT_CHECK_SPELLING(checks_answer, checks_answers)
    FICTIF_KIT_CHECK_SPELLING(needs_fp_guard, needs_floating_point_guard)
    FICTIF_KIT_CHECK_SPELLING(needs_floating_guard, needs_floating_point_guard)
    FICTIF_KIT_CHECK_SPELLING(needs_float_guard, needs_floating_point_guard)
    FICTIF_KIT_CHECK_SPELLING(need_floating_point_guard, needs_floating_point_guard)
    FICTIF_KIT_CHECK_SPELLING(needs_floating_point_guards, needs_floating_point_guard)
    FICTIF_KIT_CHECK_SPELLING(floating_point_guard, needs_floating_point_guard)

    if constexpr (requires { &D::on_unload; }) {
        static_assert(std::is_same_v<decltype(&D::on_unload), void (*)()> ||
                          std::is_same_v<decltype(&D::on_unload), void (*)() noexcept>,
                      "Device::on_unload must be static void on_unload()");
    }
    FICTIF_KIT_CHECK_SPELLING(on_unloaded, on_unload)
    FICTIF_KIT_CHECK_SPELLING(onunload, on_unload)
    FICTIF_KIT_CHECK_SPELLING(unload, on_unload)
    FICTIF_KIT_CHECK_SPELLING(on_load, on_unload (the kit calls nothing at load: open the device at its first call))

    FICTIF_KIT_CHECK_SPELLING(analog_inputs_names, analog_input_names)
    FICTIF_KIT_CHECK_SPELLING(analog_outputs_names, analog_output_names)
    FICTIF_KIT_CHECK_SPELLING(binary_inputs_names, binary_input_names)
    FICTIF_KIT_CHECK_SPELLING(relays_names, relay_names)
    FICTIF_KIT_CHECK_SPELLING(analog_input_names_double, analog_input_double_names)
    FICTIF_KIT_CHECK_SPELLING(analog_inputs_double_names, analog_input_double_names)
    FICTIF_KIT_CHECK_SPELLING(analog_output_names_double, analog_output_double_names)
    FICTIF_KIT_CHECK_SPELLING(analog_outputs_double_names, analog_output_double_names)
    FICTIF_KIT_CHECK_SPELLING(filename, file_name)
    FICTIF_KIT_CHECK_SPELLING(titre, title)
    return true;
}
#undef FICTIF_KIT_CHECK_OPERATION
#undef FICTIF_KIT_CHECK_SPELLING

}  // namespace contract

}  // namespace fictif::kit

#endif
