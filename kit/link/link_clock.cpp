// The link's clock: the kit's monotonic clock, in its own ticks, and the
// milliseconds a deadline has left.
#include "link.h"
#include "monotonic_ticks.h"
#include "transport.h"

namespace fictif::kit {

std::int64_t link_clock()
{
    return monotonic_ticks();
}

std::int64_t link_ticks_of_ms(int ms)
{
    return monotonic_ticks_per_second() / 1000 * ms;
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
