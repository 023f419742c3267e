// The clock the RC circuit runs on: the system's monotonic clock, in
// seconds from an origin of its own. Its tests read the same clock before
// and after each call, to bound the time the circuit saw. On Linux it is
// CLOCK_MONOTONIC, of 1 ns resolution, read through the vDSO: the coarse
// clock costs a sixth as much but moves in 4 ms steps, in which a charging
// capacitor can rise by 16 counts of the 12-bit converter. On Windows it is
// the performance counter, whose frequency is fixed at boot and so is read
// once, when the driver loads.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_MONOTONIC_CLOCK_H
#define FICTIF_DEVICES_RC_CIRCUIT_MONOTONIC_CLOCK_H

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#ifdef _WIN32
inline const double kCountsPerSecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}();
#endif

inline double monotonic_seconds()
{
#ifdef _WIN32
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / kCountsPerSecond;
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

#endif
