// What the tests expect of the RC circuit, from its physics alone: the
// capacitor's voltage as a range that holds whatever moment inside a call's
// time span the device took its reading, or made its change.
#ifndef FICTIF_TESTS_RC_CIRCUIT_RC_MODEL_H
#define FICTIF_TESTS_RC_CIRCUIT_RC_MODEL_H

#include <algorithm>
#include <cmath>

// When a call happened: between two readings of the clock.
struct Span {
    double before, after;
};

// A voltage known to lie in [lo, hi].
struct Range {
    double lo, hi;
    bool contains(double v) const { return lo <= v && v <= hi; }
};

// The capacitor's voltage: segment after segment, each charging or
// discharging towards its target with the time constant of R = 10 kilohms
// and C = 100 uF (the circuit with no settings file).
class CapacitorModel {
public:
    static constexpr double kTimeConstant = 10e3 * 100e-6;  // s

    // The circuit changed during `when`: from then on it goes towards `target`.
    void change(Span when, double target)
    {
        start_ = at(when);
        started_ = when;
        target_ = target;
    }

    // The voltage at a moment inside `when`. u(t) = V + (u0 - V) e^(-t/RC) is
    // monotonic in u0 and in t, so its bounds are at the corners.
    Range at(Span when) const
    {
        const double shortest = std::max(0.0, when.before - started_.after);
        const double longest = std::max(0.0, when.after - started_.before);
        Range r{HUGE_VAL, -HUGE_VAL};
        for (const double u0 : {start_.lo, start_.hi}) {
            for (const double t : {shortest, longest}) {
                const double u = target_ + (u0 - target_) * std::exp(-t / kTimeConstant);
                r = {std::min(r.lo, u), std::max(r.hi, u)};
            }
        }
        constexpr double kRounding = 1e-9;  // V, far above the arithmetic's
        return {r.lo - kRounding, r.hi + kRounding};
    }

private:
    Range start_{0, 0};
    Span started_{0, 0};
    double target_ = 0;
};

#endif
