// The code of a device that scales: its analog output is kept as the counts
// of a converter (512 per volt), a product that raises invalid operation
// for a signalling NaN and overflow for a huge voltage, and its
// input reads a voltage through a gain. Careless code of this kind traps a
// host that unmasked floating-point exceptions, unless the kit guards it.
#ifndef FICTIF_TESTS_SCALING_CODE_H
#define FICTIF_TESTS_SCALING_CODE_H

#include <atomic>

#include "driver_kit.h"

struct ScalingCode {
    static constexpr auto analog_input_names = fictif::kit::names("tension");
    static constexpr auto analog_output_names = fictif::kit::names("consigne");
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();

    static constexpr double kCountsPerVolt = 512.0;  // a power of two: exact for every finite voltage it can hold
    static inline std::atomic<double> counts;
    static inline std::atomic<int> raw_counts;  // what sa wrote

    // The input's gain, applied in extended precision: x87 arithmetic, which
    // raises its own flags.
    static constexpr long double kGain = 0.1L;
    static double ead(int)
    {
        return static_cast<double>(static_cast<long double>(counts.load(std::memory_order_relaxed)) / kCountsPerVolt * kGain);
    }
    static int ea(int) { return 0; }
    static double sad(int, double volts)
    {
        counts.store(volts * kCountsPerVolt, std::memory_order_relaxed);
        return counts.load(std::memory_order_relaxed) / kCountsPerVolt;
    }
    static double rsad(int) { return counts.load(std::memory_order_relaxed) / kCountsPerVolt; }
    static int sa(int, int value)
    {
        raw_counts.store(value, std::memory_order_relaxed);
        return value;
    }
    static int rsa(int) { return raw_counts.load(std::memory_order_relaxed); }
};

#endif
