// The RC circuit's state: between two changes of E or K, the capacitor
// follows u_C(t) = V + (u_C(t0) - V) e^(-(t - t0)/RC) exactly, with V = E
// when K is on and 0 when it is off (discharging through R). The state is
// that segment; every reading evaluates it at the time of the call.
//
// Everything is constant-initialised: loading the driver runs no code. At
// load every voltage is 0, which no start time changes, so the first
// segment needs no time until the first change.
#include "rc_circuit.h"

#include <cmath>

#include "monotonic_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace rc_circuit {
namespace {

// A lock with a constant initial state: no code at load.
class Lock {
public:
#ifdef _WIN32
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    void lock() { pthread_mutex_lock(&lock_); }
    void unlock() { pthread_mutex_unlock(&lock_); }

private:
    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
#endif
};

struct Segment {
    double generator = 0.0;      // E, V
    bool switch_on = false;      // K
    double start_volts = 0.0;    // u_C at the start, V
    double start_seconds = 0.0;  // when it started, on the monotonic clock
};

constinit Lock lock;
constinit Segment segment;  // guarded by lock

// The lock, held for the scope of one call.
class Guard {
public:
    Guard() { lock.lock(); }
    ~Guard() { lock.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// The segment held, with the time read under the lock: a reading never
// predates a change made by another thread before it.
class Held : Guard {
public:
    const double now = monotonic_seconds();

    double capacitor() const
    {
        const double target = segment.switch_on ? segment.generator : 0.0;
        const double elapsed = now > segment.start_seconds ? now - segment.start_seconds : 0.0;
        return target + (segment.start_volts - target) * std::exp(-elapsed / kTimeConstant);
    }
    // Ends the segment now; the caller then changes E or K.
    void close_segment()
    {
        segment.start_volts = capacitor();
        segment.start_seconds = now;
    }
};

}  // namespace

Voltages voltages()
{
    const Held held;
    const double applied = segment.switch_on ? segment.generator : 0.0;
    const double capacitor = held.capacitor();
    return {applied, capacitor, applied - capacitor};
}

double generator()
{
    const Guard guard;
    return segment.generator;
}

bool switch_on()
{
    const Guard guard;
    return segment.switch_on;
}

void set_generator(double volts)
{
    Held held;
    held.close_segment();
    segment.generator = volts;
}

void set_switch(bool on)
{
    Held held;
    held.close_segment();
    segment.switch_on = on;
}

}  // namespace rc_circuit
