// An analog output that stores what its converter can hold: `Keep` gives
// what it keeps of a value asked, which a write answers (or, the faulty
// kind, `kAnswersTheAsked`: the value asked, whatever it kept). sa and rsa
// give the same value as a whole number.
#ifndef FICTIF_TESTS_STORING_OUTPUT_H
#define FICTIF_TESTS_STORING_OUTPUT_H

#include <cmath>

#include "driver_kit.h"

template <double (*Keep)(double), bool kAnswersTheAsked = false>
struct StoringOutput {
    static constexpr auto analog_input_names = fictif::kit::names();
    static constexpr auto analog_output_names = fictif::kit::names("sortie (V)");
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();

    using Int = fictif::kit::Answer<int>;
    using Double = fictif::kit::Answer<double>;
    static inline double stored = 0;
    static Double sad(int, double value)
    {
        stored = Keep(value);
        return kAnswersTheAsked ? value : stored;
    }
    static Double rsad(int) { return stored; }
    static Int sa(int, int value)
    {
        stored = Keep(value);
        return whole(stored);
    }
    static Int rsa(int) { return whole(stored); }

private:
    static int whole(double v) { return static_cast<int>(std::floor(v + 0.5)); }
};

// What a float32 register holds, a 12-bit converter over 0 to 10 V, and a
// clamp to 0 to 40.
inline double float32_of(double v) { return static_cast<float>(v); }
inline double twelve_bits_of(double v)
{
    const double counts = std::floor(std::fmin(std::fmax(v, 0.0), 10.0) / 10 * 4095 + 0.5);
    return counts * 10 / 4095;
}
inline double clamped_of(double v) { return std::fmin(std::fmax(v, 0.0), 40.0); }

#endif
