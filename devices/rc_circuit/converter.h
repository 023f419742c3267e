// The 12-bit converters of the RC device's generator and inputs: 0 to 4095
// counts over 0 to 10 V, and the generator's range.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_CONVERTER_H
#define FICTIF_DEVICES_RC_CIRCUIT_CONVERTER_H

#include <algorithm>

namespace rc_circuit {

constexpr int kMaxCount = 4095;
constexpr double kFullScale = 10.0;  // V, the voltage of kMaxCount

// A voltage written to the generator, clamped to 0-10 V. A NaN is no
// voltage at all: it sets 0 V, so that it never reaches the circuit's state.
constexpr double clamp_volts(double volts)
{
    if (!(volts > 0.0)) return 0.0;  // NaN included
    return volts < kFullScale ? volts : kFullScale;
}

constexpr int clamp_count(int count) { return std::clamp(count, 0, kMaxCount); }

constexpr double volts_of(int count) { return count * kFullScale / kMaxCount; }

// The count a converter reads for `volts`: rounded to nearest (halves up),
// 0 below 0 V and 4095 above 10 V.
constexpr int count_of(double volts)
{
    if (!(volts > 0.0)) return 0;
    if (volts >= kFullScale) return kMaxCount;
    return static_cast<int>(volts * kMaxCount / kFullScale + 0.5);
}

}  // namespace rc_circuit

#endif
