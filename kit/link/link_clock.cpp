// The link's clock: the system's monotonic clock, in its own ticks, read
// in tens of nanoseconds (QueryPerformanceCounter, clock_gettime's vDSO).
#include "link.h"
#include "monotonic_ticks.h"
#include "transport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace fictif::kit {
namespace {

#ifdef _WIN32
std::int64_t frequency()
{
    // Fixed at boot: read once (racing first readers all read the same).
    static std::atomic<std::int64_t> known{0};
    std::int64_t f = known.load(std::memory_order_relaxed);
    if (f == 0) {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        f = value.QuadPart;
        known.store(f, std::memory_order_relaxed);
    }
    return f;
}
#endif

}  // namespace

std::int64_t link_clock()
{
    return monotonic_ticks();
}

std::int64_t link_ticks_of_ms(int ms)
{
#ifdef _WIN32
    return frequency() / 1000 * ms;
#else
    return static_cast<std::int64_t>(ms) * 1000000;
#endif
}

int ms_until(std::int64_t deadline)
{
    const std::int64_t left = deadline - link_clock();
    if (left <= 0) return 0;
    const std::int64_t per_ms = link_ticks_of_ms(1);
    const std::int64_t ms = (left + per_ms - 1) / per_ms;
    return ms > 3600000 ? 3600000 : static_cast<int>(ms);
}

}  // namespace fictif::kit
