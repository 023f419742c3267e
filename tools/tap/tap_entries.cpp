// The tap's exports: every operation under both prefixes, each forwarding
// its arguments to the wrapped driver's function of the same name and
// handing its answer back untouched (the same double, the same text
// pointer), with one line of the kit's trace when the trace is on. A
// function the wrapped driver lacks answers as a kit driver without that
// operation does.
#include <type_traits>

#include "channel_conversion.h"
#include "entry_list.h"
#include "error_values.h"
#include "fictif.h"
#include "number_text.h"
#include "trace.h"
#include "wrapped_driver.h"

namespace fictif::tap {
namespace {

// Inside an entry, `channel` and `value` are its own parameters when it has
// them, these otherwise.
namespace absent {
struct Absent {};
constexpr Absent channel{};
constexpr Absent value{};
}  // namespace absent
template <class T>
constexpr bool is_absent = std::is_same_v<T, absent::Absent>;

template <class Function, class Channel, class Value>
auto call(Function function, const Channel& channel, const Value& value)
{
    if constexpr (is_absent<Channel>) return function();
    else if constexpr (is_absent<Value>) return function(channel);
    else return function(channel, value);
}

// What a driver without the operation answers.
enum class Missing { error, relay_value, name, detail };

constexpr Missing missing_kind(std::string_view stem)
{
    if (stem == "detail") return Missing::detail;
    if (stem == "sb" || stem == "sbdouble" || stem == "sbstr") return Missing::relay_value;
    if (stem.starts_with("n") || stem == "titre") return Missing::name;
    return Missing::error;
}

// The error value of an operation whose value is int, as the interface's
// flavours give it (binary operations answer 777 in every flavour).
constexpr bool int_valued(std::string_view stem)
{
    return stem.starts_with("eb") || stem.starts_with("sb") || stem == "ea" || stem == "sa" || stem == "rsa" ||
           stem == "rsb";
}

// The result text of a missing text operation, as the kit's text flavour
// would print it.
char missing_text[kFixedTextSize];

const char* published(double value)
{
    format_fixed6(narrowed_to_float(value), missing_text);
    return missing_text;
}

template <class Result, Missing kind, bool int_value, class Channel, class Value>
Result missing_answer(const Channel&, const Value& value)
{
    if constexpr (kind == Missing::detail) {
        return load_problem();
    } else if constexpr (kind == Missing::name) {
        return "";
    } else if constexpr (kind == Missing::relay_value) {
        // sb answers the value it was given, the flavours as they convert it.
        if constexpr (std::is_same_v<Result, int>) return value;
        else if constexpr (std::is_same_v<Result, double>) return static_cast<double>(channel_from_double(value));
        else return published(static_cast<double>(channel_from_double(number_of_text(value))));
    } else {
        constexpr double error = int_value ? double(kIntError) : kDoubleError;
        if constexpr (std::is_same_v<Result, int>) return kIntError;
        else if constexpr (std::is_same_v<Result, double>) return error;
        else return published(error);
    }
}

template <class Channel, class Value>
void trace_arguments(kit::TraceCall& line, const Channel& channel, const Value& value)
{
    if constexpr (!is_absent<Channel>) line.argument(channel);
    if constexpr (!is_absent<Value>) line.argument(value);
}

// The call, with its trace line.
template <class Function, class Result, class Channel, class Value>
[[gnu::noinline, gnu::cold]] Result traced(const char* name, Function function, Result (*missing)(const Channel&, const Value&),
                                           const Channel& channel, const Value& value)
{
    kit::TraceCall line(name);
    const Result result = function ? call(function, channel, value) : missing(channel, value);
    if (line.active()) {
        trace_arguments(line, channel, value);
        line.result(result);
    }
    return result;
}

template <class Function, class Result, class Channel, class Value>
inline Result forward(const char* name, Slot slot, Result (*missing)(const Channel&, const Value&),
                      const Channel& channel, const Value& value)
{
    const auto function = entry<Function>(slot);
    if (kit::trace_switch.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        return traced<Function, Result, Channel, Value>(name, function, missing, channel, value);
    }
    if (!function) [[unlikely]] return missing(channel, value);
    return call(function, channel, value);
}

}  // namespace
}  // namespace fictif::tap

#define FICTIF_TAP_ENTRY(convention, prefix, result, stem, parameters)                                      \
    FICTIF_API result convention prefix##stem parameters                                                    \
    {                                                                                                       \
        using namespace fictif::tap;                                                                        \
        using namespace fictif::tap::absent;                                                                \
        using Function = result(convention*) parameters;                                                    \
        using Channel = std::remove_cvref_t<decltype(channel)>;                                             \
        using Value = std::remove_cvref_t<decltype(value)>;                                                 \
        return forward<Function, result, Channel, Value>(                                                   \
            #prefix #stem, slot_##prefix##_##stem,                                                          \
            &missing_answer<result, missing_kind(#stem), int_valued(#stem), Channel, Value>, channel, value); \
    }
#define FICTIF_TAP_STD(result, stem, parameters, code) FICTIF_TAP_ENTRY(FICTIF_STDCALL, std, result, stem, parameters)
#define FICTIF_TAP_CDECL(result, stem, parameters, code) FICTIF_TAP_ENTRY(FICTIF_CDECL, c, result, stem, parameters)
FICTIF_ENTRIES(FICTIF_TAP_STD)
FICTIF_ENTRIES(FICTIF_TAP_CDECL)
