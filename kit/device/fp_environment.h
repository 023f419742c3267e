// The floating-point environments the driver's code runs in, whatever the
// host left in the control registers.
//
// DefaultFloatingEnvironment runs the text flavour's arithmetic (and the
// fictif device's analog reading, when the host does not round to nearest)
// in an SSE environment that gives its
// results, whatever the host left. Parsing, narrowing and formatting are
// integer work but for the fast path's one exact product or quotient, and
// the channel truncation and reading: none of these can overflow, underflow,
// divide by zero, meet a NaN or a denormal, so the only exception they can
// raise is inexact. They need rounding to nearest, no flush to zero and
// inexact masked; a host that has those (the default, and a Pascal host
// with invalid, zero-divide and overflow unmasked) keeps its settings, as
// reloading the controls is costly. Any other host runs the call in the
// default environment. The x87 unit plays no part. The host's MXCSR is put
// back exactly as it was, exception flags included: loading the same
// controls again is cheap, unlike changing them.
#ifndef FICTIF_KIT_FP_ENVIRONMENT_H
#define FICTIF_KIT_FP_ENVIRONMENT_H

#include <cstdint>

namespace fictif {

class DefaultFloatingEnvironment {
public:
    DefaultFloatingEnvironment()
    {
        __asm__ volatile("stmxcsr %0" : "=m"(host_mxcsr_));
        if ((host_mxcsr_ & kNeeded) != kNeededValue) load(kDefaultMxcsr);
    }
    // Loading the host's own value back costs less than reading the
    // register to see whether a flag changed.
    ~DefaultFloatingEnvironment() { load(host_mxcsr_); }

    DefaultFloatingEnvironment(const DefaultFloatingEnvironment&) = delete;
    DefaultFloatingEnvironment& operator=(const DefaultFloatingEnvironment&) = delete;

private:
    static constexpr std::uint32_t kDefaultMxcsr = 0x1F80;  // all masked, to nearest, no FTZ/DAZ
    // Flush to zero, the rounding control and the inexact mask: nearest, no
    // flush, masked.
    static constexpr std::uint32_t kNeeded = 0x8000 | 0x6000 | 0x1000;
    static constexpr std::uint32_t kNeededValue = 0x1000;

    static void load(std::uint32_t mxcsr) { __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory"); }

    std::uint32_t host_mxcsr_;
};

// Runs a device's code with every floating-point exception masked and
// rounding to nearest, in SSE and in the x87 unit alike: a scaling that
// overflows, divides by zero or meets a NaN gives its masked result instead
// of trapping a host that unmasked exceptions (as Pascal hosts do). The
// host's controls and flags come back exactly, so that nothing the device
// raised is left pending for the host's next instruction.
class MaskedFloatingEnvironment {
public:
    MaskedFloatingEnvironment()
    {
        __asm__ volatile("stmxcsr %0" : "=m"(host_mxcsr_));
        __asm__ volatile("ldmxcsr %0" : : "m"(kMaskedMxcsr) : "memory");
        // fnstenv masks every x87 exception once it has saved the host's.
        __asm__ volatile("fnstenv %0" : "=m"(host_x87_));
        __asm__ volatile("fldcw %0" : : "m"(kMaskedX87Control) : "memory");
    }
    ~MaskedFloatingEnvironment()
    {
        // fldenv also loads the host's tags, which mark every x87 register
        // empty: no value may stay on the x87 stack across it (a double
        // result on 32-bit x86 comes back from the device's code there).
        __asm__ volatile("fldenv %0" : : "m"(host_x87_)
                         : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
        __asm__ volatile("ldmxcsr %0" : : "m"(host_mxcsr_) : "memory");
    }

    MaskedFloatingEnvironment(const MaskedFloatingEnvironment&) = delete;
    MaskedFloatingEnvironment& operator=(const MaskedFloatingEnvironment&) = delete;

private:
    static constexpr std::uint32_t kMaskedMxcsr = 0x1F80;       // all masked, to nearest, no FTZ/DAZ
    static constexpr std::uint16_t kMaskedX87Control = 0x037F;  // all masked, to nearest, extended precision

    std::uint32_t host_mxcsr_;
    struct {
        std::uint32_t words[7];  // the x87 environment: control, status, tags, last instruction and operand
    } host_x87_;
};

}  // namespace fictif

#endif
