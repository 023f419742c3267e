// The floating-point settings of the hosts the tests play.
#ifndef FICTIF_TESTS_FP_CONTROL_H
#define FICTIF_TESTS_FP_CONTROL_H

#include <cstdint>

#include "fp_registers.h"
#include "fp_traps.h"

namespace fictif::test {

using host::FpControl;

constexpr std::uint32_t kMxcsrInvalidMask = 1u << 7, kMxcsrOverflowMask = 1u << 10, kMxcsrZeroDivideMask = 1u << 9;
constexpr std::uint16_t kX87InvalidMask = 1u << 0, kX87ZeroDivideMask = 1u << 2, kX87OverflowMask = 1u << 3;

// A Pascal host's settings: invalid operation, division by zero and overflow
// unmasked, as fictif-probe check calls under them.
inline constexpr FpControl kPascalHost{host::HostileFpSettings::kMxcsr, host::HostileFpSettings::kX87Control};

// Unmasks invalid-operation, divide-by-zero and overflow on both units, as
// some Pascal runtimes do, and clears the sticky flags.
inline FpControl trapping_controls(const FpControl& from)
{
    FpControl c = from;
    c.mxcsr &= ~(kMxcsrInvalidMask | kMxcsrOverflowMask | kMxcsrZeroDivideMask | 0x3Fu);
    c.x87 = static_cast<std::uint16_t>(c.x87 & ~(kX87InvalidMask | kX87ZeroDivideMask | kX87OverflowMask));
    return c;
}

// A host that also left both units rounding upward, the x87 unit at
// extended precision: results that followed the host's settings would show.
inline FpControl rounding_upward_controls(const FpControl& from)
{
    FpControl c = trapping_controls(from);
    c.mxcsr = (c.mxcsr & ~0x6000u) | 0x4000u;
    c.x87 = static_cast<std::uint16_t>((c.x87 & ~0x0F00u) | 0x0B00u);
    return c;
}

}  // namespace fictif::test

#endif
