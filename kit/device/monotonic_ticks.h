// The system's monotonic clock in its own ticks, for deadlines and
// durations: the performance counter's count on Windows (its frequency is
// QueryPerformanceFrequency's, fixed at boot), nanoseconds on linux
// (CLOCK_MONOTONIC through the vDSO). Cheap enough to read on every call.
#ifndef FICTIF_KIT_MONOTONIC_TICKS_H
#define FICTIF_KIT_MONOTONIC_TICKS_H

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace fictif::kit {

inline std::int64_t monotonic_ticks()
{
#ifdef _WIN32
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
#endif
}

}  // namespace fictif::kit

#endif
