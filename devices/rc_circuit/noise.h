// The noise of the RC device's readings: a seeded sequence, the same on
// every target and with every compiler, as it uses only integer arithmetic
// and sums of doubles that are exact (no library function whose last bit may differ
// from one C runtime to another). Each value is the sum of 12 uniform
// numbers less 6: mean 0, standard deviation 1, within +-6, and as close to
// Gaussian as a reading's noise needs.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_NOISE_H
#define FICTIF_DEVICES_RC_CIRCUIT_NOISE_H

#include <cstdint>

namespace rc_circuit {

class Noise {
public:
    constexpr explicit Noise(std::uint64_t seed = 1) : state_(seed) {}

    // The next value of the sequence.
    constexpr double next()
    {
        double sum = 0.0;
        // Multiples of 2^-49 in [0, 1): twelve of them sum exactly.
        for (int i = 0; i < 12; ++i) sum += static_cast<double>(bits() >> 15) * 0x1p-49;
        return sum - 6.0;
    }

private:
    // splitmix64: every seed gives its own sequence, 0 included.
    constexpr std::uint64_t bits()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

}  // namespace rc_circuit

#endif
