/* The system's monotonic clock, the one every deadline and duration of the
 * kit and its devices reads, from C and C++: the performance counter on
 * Windows (its frequency is fixed at boot, and QueryPerformanceFrequency
 * reads it from memory the system shares with every process), nanoseconds
 * of CLOCK_MONOTONIC on linux (through the vDSO, of 1 ns resolution: the
 * coarse clock moves in 4 ms steps, too coarse for a charging capacitor).
 * Cheap enough to read on every call. */
#ifndef FICTIF_KIT_MONOTONIC_TICKS_H
#define FICTIF_KIT_MONOTONIC_TICKS_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

#ifdef _WIN32
/* The counter's declarations alone, not windows.h: an includer may still
 * need to include winsock2.h before windows.h. */
#include <windef.h>
#include <profileapi.h>
#include <sysinfoapi.h>
#else
#include <time.h>
#endif

/* The clock's count now, in its own ticks. */
static inline int64_t fictif_monotonic_ticks(void)
{
#ifdef _WIN32
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
#else
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
#endif
}

/* Milliseconds on the system's coarse monotonic clock, from an origin of
 * its own: it moves in steps of the system's tick (4 ms on linux, 15.6 ms
 * on Windows), and costs a fraction of the counter, whose read is slow on a
 * virtual machine. For what a call checks each time against a period of a
 * quarter second or more, such as when to read a file again. */
static inline int64_t fictif_monotonic_coarse_ms(void)
{
#ifdef _WIN32
    return (int64_t)GetTickCount64();
#else
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
#endif
}

/* How many ticks make a second. */
static inline int64_t fictif_monotonic_ticks_per_second(void)
{
#ifdef _WIN32
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
#else
    return 1000000000;
#endif
}

/* Ticks as seconds, whole seconds apart from the rest so that a long
 * uptime keeps the count's resolution. */
static inline double fictif_seconds_of_ticks(int64_t ticks)
{
    const int64_t per_second = fictif_monotonic_ticks_per_second();
    return (double)(ticks / per_second) + (double)(ticks % per_second) / (double)per_second;
}

/* The clock in seconds from an origin of its own. */
static inline double fictif_monotonic_seconds(void)
{
    return fictif_seconds_of_ticks(fictif_monotonic_ticks());
}

/* The clock in milliseconds from the same origin. */
static inline int64_t fictif_monotonic_ms(void)
{
    const int64_t ticks = fictif_monotonic_ticks(), per_second = fictif_monotonic_ticks_per_second();
    return ticks / per_second * 1000 + ticks % per_second * 1000 / per_second;
}

#ifdef __cplusplus
namespace fictif::kit {

inline std::int64_t monotonic_ticks() { return fictif_monotonic_ticks(); }
inline std::int64_t monotonic_ticks_per_second() { return fictif_monotonic_ticks_per_second(); }
inline double monotonic_seconds() { return fictif_monotonic_seconds(); }
inline std::int64_t monotonic_ms() { return fictif_monotonic_ms(); }
inline std::int64_t monotonic_coarse_ms() { return fictif_monotonic_coarse_ms(); }

}  // namespace fictif::kit
#endif

#endif
