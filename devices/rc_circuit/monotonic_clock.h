// The clock the RC circuit runs on: the system's monotonic clock, in
// seconds from an origin of its own. Its tests read the same clock before
// and after each call, to bound the time the circuit saw.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_MONOTONIC_CLOCK_H
#define FICTIF_DEVICES_RC_CIRCUIT_MONOTONIC_CLOCK_H

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

inline double monotonic_seconds()
{
#ifdef _WIN32
    LARGE_INTEGER count, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

#endif
