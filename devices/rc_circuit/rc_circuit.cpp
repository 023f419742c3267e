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

#include "converter.h"
#include "lock.h"
#include "monotonic_ticks.h"
#include "noise.h"

namespace rc_circuit {
namespace {

struct Segment {
    double generator = 0.0;      // E, V
    bool switch_on = false;      // K
    double start_volts = 0.0;    // u_C at the start, V
    double start_seconds = 0.0;  // when it started, on the monotonic clock
};

// First come, first served: with many host threads, no call waits behind
// an unbounded number of later ones.
constinit fictif::kit::Lock lock;
constinit Segment segment;  // guarded by lock
constinit Noise noise;      // guarded by lock; seeded at the first noisy reading
constinit bool noise_seeded = false;

// The lock, held for the scope of one call.
class Guard : fictif::kit::LockGuard {
public:
    Guard() : LockGuard(lock) {}
};

// The segment held, with the time read under the lock: a reading never
// predates a change made by another thread before it.
class Held : Guard {
public:
    explicit Held(const Parameters& circuit) : circuit_(circuit) {}

    const double now = fictif::kit::monotonic_seconds();

    double capacitor() const
    {
        const double target = segment.switch_on ? segment.generator : 0.0;
        const double elapsed = now > segment.start_seconds ? now - segment.start_seconds : 0.0;
        return target + (segment.start_volts - target) * std::exp(-elapsed / circuit_.time_constant());
    }
    Voltages voltages() const
    {
        const double applied = segment.switch_on ? segment.generator : 0.0;
        const double u_c = capacitor();
        return {applied, u_c, applied - u_c};
    }
    // Ends the segment now; the caller then changes E or K.
    void close_segment()
    {
        segment.start_volts = capacitor();
        segment.start_seconds = now;
    }

private:
    const Parameters& circuit_;
};

}  // namespace

Voltages voltages(const Parameters& circuit) { return Held(circuit).voltages(); }

double reading(const Parameters& circuit, int input)
{
    const Held held(circuit);
    const Voltages v = held.voltages();
    double volts = input == 0 ? v.applied : input == 1 ? v.capacitor : v.resistor;
    if (circuit.noise > 0) {
        if (!noise_seeded) noise = Noise(circuit.seed), noise_seeded = true;
        volts += circuit.noise * noise.next();
    }
    if (circuit.bits > 0) volts = quantised(volts, kInputRanges[input], circuit.bits);
    return volts;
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

void set_generator(const Parameters& circuit, double volts)
{
    Held held(circuit);
    held.close_segment();
    segment.generator = volts;
}

void set_switch(const Parameters& circuit, bool on)
{
    Held held(circuit);
    held.close_segment();
    segment.switch_on = on;
}

void change_circuit(const Parameters& before, const Parameters& after)
{
    Held held(before);
    held.close_segment();
    if (after.seed != before.seed || after.noise != before.noise) noise_seeded = false;
}

}  // namespace rc_circuit
