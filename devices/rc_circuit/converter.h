// The converters of the RC device: the generator's and the inputs' 12-bit
// converters, 0 to 4095 counts over each one's range (0 to 10 V, and -10 to
// 10 V for u_R, which is negative while the capacitor discharges), and the
// coarser converter of N bits a bench may ask for.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_CONVERTER_H
#define FICTIF_DEVICES_RC_CIRCUIT_CONVERTER_H

#include <algorithm>
#include <cmath>

namespace rc_circuit {

constexpr int kMaxCount = 4095;
constexpr double kFullScale = 10.0;  // V, the generator's kMaxCount

// The range of a converter, in volts.
struct VoltRange {
    double low, high;
};
constexpr VoltRange kGeneratorRange{0.0, kFullScale};
// Analog inputs 0, 1 and 2: the applied voltage, u_C, u_R.
constexpr VoltRange kInputRanges[] = {{0.0, 10.0}, {0.0, 10.0}, {-10.0, 10.0}};

// A voltage written to the generator, clamped to 0-10 V. A NaN is no
// voltage at all: it sets 0 V, so that it never reaches the circuit's state.
constexpr double clamp_volts(double volts)
{
    if (!(volts > 0.0)) return 0.0;  // NaN included
    return volts < kFullScale ? volts : kFullScale;
}

constexpr int clamp_count(int count) { return std::clamp(count, 0, kMaxCount); }

constexpr double volts_of(int count) { return count * kFullScale / kMaxCount; }

// The code of `volts` on a converter of `top` + 1 codes over `range`:
// rounded to nearest (halves up), 0 below the range and `top` above it.
constexpr long long code_of(double volts, VoltRange range, long long top)
{
    if (!(volts > range.low)) return 0;  // NaN included
    if (volts >= range.high) return top;
    return static_cast<long long>((volts - range.low) * static_cast<double>(top) / (range.high - range.low) + 0.5);
}

// The count a 12-bit converter reads for `volts` over `range`.
constexpr int count_of(double volts, VoltRange range = kGeneratorRange)
{
    return static_cast<int>(code_of(volts, range, kMaxCount));
}

// `volts` as a converter of `bits` bits over `range` reads it.
inline double quantised(double volts, VoltRange range, int bits)
{
    const long long top = (1LL << bits) - 1;
    return range.low + static_cast<double>(code_of(volts, range, top)) * (range.high - range.low) / static_cast<double>(top);
}

}  // namespace rc_circuit

#endif
