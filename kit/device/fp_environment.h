// The floating-point environments the driver's code runs in, whatever the
// host left in the control registers.
//
// DefaultFloatingEnvironment runs arithmetic that may round and must round
// to nearest whatever the host chose: the analog reading of a device
// without the kit's guard in the text flavour (fictif's product by 3.33),
// a device's own exact arithmetic, and fast_float's reading of the rare
// texts the text flavour's integer paths leave to it. None of these can
// overflow, underflow, divide by zero, meet a NaN or a denormal, so the only
// exception they can raise is inexact. They need rounding to nearest, no
// flush to zero and inexact masked; a host that has those (the default, and
// a Pascal host with invalid, zero-divide and overflow unmasked) keeps its
// settings, as reloading the controls is costly. Any other host runs the
// call in the default environment. The x87 unit plays no part. The host's
// MXCSR is put back exactly as it was, exception flags included: loading
// the same controls again is cheap, unlike changing them.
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
// raised is left pending for the host's next instruction. A control
// register is loaded only when the host's differs from what the device
// needs, and the x87 flags are mended only when the device raised one:
// reading the registers costs far less than loading them.
class MaskedFloatingEnvironment {
public:
    MaskedFloatingEnvironment()
    {
        __asm__ volatile("stmxcsr %0" : "=m"(host_mxcsr_));
        if ((host_mxcsr_ & ~kMxcsrFlags) != kMaskedMxcsr) load_mxcsr(kMaskedMxcsr);
        __asm__ volatile("fnstcw %0" : "=m"(host_control_));
        __asm__ volatile("fnstsw %0" : "=m"(host_status_));
        if ((host_control_ & kX87Needed) != kX87NeededValue) load_control((host_control_ & ~kX87Needed) | kX87NeededValue);
    }
    ~MaskedFloatingEnvironment()
    {
        std::uint16_t status;
        __asm__ volatile("fnstsw %0" : "=m"(status));
        if (((status ^ host_status_) & kX87Flags) != 0) restore_x87_flags(host_status_);
        if ((host_control_ & kX87Needed) != kX87NeededValue) load_control(host_control_);
        load_mxcsr(host_mxcsr_);  // the host's flags too; cheap when its controls are those already loaded
    }

    MaskedFloatingEnvironment(const MaskedFloatingEnvironment&) = delete;
    MaskedFloatingEnvironment& operator=(const MaskedFloatingEnvironment&) = delete;

private:
    static constexpr std::uint32_t kMaskedMxcsr = 0x1F80;  // all masked, to nearest, no FTZ/DAZ
    static constexpr std::uint32_t kMxcsrFlags = 0x003F;
    // The x87 exception masks and rounding control: all masked, to nearest.
    // The precision control is the host's: it cannot trap.
    static constexpr std::uint16_t kX87Needed = 0x0C3F;
    static constexpr std::uint16_t kX87NeededValue = 0x003F;
    // The exception flags, the stack fault and the error summary.
    static constexpr std::uint16_t kX87Flags = 0x00FF;

    static void load_mxcsr(std::uint32_t mxcsr) { __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory"); }
    static void load_control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control) : "memory"); }

    // Puts the host's x87 flags back in place of those the device raised,
    // keeping the stack and its tags as they are: fldenv of the present
    // environment with the host's flags. Out of line, so that no value is on
    // the x87 stack across it.
    [[gnu::noinline, gnu::cold]] static void restore_x87_flags(std::uint16_t host_status)
    {
        struct {
            std::uint32_t words[7];  // control, status, tags, last instruction and operand
        } environment;
        __asm__ volatile("fnstenv %0" : "=m"(environment));
        environment.words[1] = (environment.words[1] & ~std::uint32_t{kX87Flags}) | (host_status & kX87Flags);
        __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
    }

    std::uint32_t host_mxcsr_;
    std::uint16_t host_control_;
    std::uint16_t host_status_;
};

}  // namespace fictif

#endif
