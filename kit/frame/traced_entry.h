// The trace of a host's call, around an entry's code, for a device with
// settings (which may turn the trace on): one branch on the trace's switch
// when it is off. A device without settings has no trace, and its entries
// are the code alone.
#ifndef FICTIF_FRAME_TRACED_ENTRY_H
#define FICTIF_FRAME_TRACED_ENTRY_H

#include "operations.h"
#include "../trace/trace.h"

namespace fictif::frame {

inline constexpr bool kTraced = device::has_settings<Device>;

// The names an entry's parameters have, standing for a parameter the entry
// lacks: inside an entry, `channel` and `value` are its own parameters when
// it has them, these otherwise.
namespace absent_parameters {
struct Absent {};
inline constexpr Absent channel{};
inline constexpr Absent value{};
}  // namespace absent_parameters

template <class T>
void traced_argument(kit::TraceCall& call, const T& argument)
{
    if constexpr (!std::is_same_v<T, absent_parameters::Absent>) call.argument(argument);
}

template <class Code, class Channel, class Value>
[[gnu::noinline, gnu::cold]] auto traced_call(const char* function, const Code& code, const Channel& channel,
                                              const Value& value)
{
    kit::TraceCall call(function);
    const auto result = code();
    if (call.active()) {
        traced_argument(call, channel);
        traced_argument(call, value);
        call.result(result);
    }
    return result;
}

}  // namespace fictif::frame

// The body of an entry named `function` that runs `code`.
#define FICTIF_TRACED_ENTRY(function, code)                                                              \
    if constexpr (fictif::frame::kTraced) {                                                              \
        if (fictif::kit::trace_switch.load(std::memory_order_relaxed) != 0) [[unlikely]] {               \
            using namespace fictif::frame::absent_parameters;                                            \
            return fictif::frame::traced_call(function, [&]() { return code; }, channel, value);         \
        }                                                                                                \
    }                                                                                                    \
    return code;

#endif
