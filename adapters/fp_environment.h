// Runs the text flavour's arithmetic in the default floating-point
// environment, whatever the host left: round to nearest, no flush of tiny
// values to zero, every exception masked, the x87 unit at double precision
// (the runtime's number conversion may use it). The host's environment is
// put back exactly as it was, exception flags included. Every target is
// x86 or x86-64, so this is done with the machine's own instructions rather
// than a C runtime's fenv, whose coverage of the two units differs.
#ifndef FICTIF_ADAPTERS_FP_ENVIRONMENT_H
#define FICTIF_ADAPTERS_FP_ENVIRONMENT_H

#include <cstdint>

namespace fictif {

class DefaultFloatingEnvironment {
public:
    DefaultFloatingEnvironment()
    {
        __asm__ volatile("stmxcsr %0" : "=m"(saved_mxcsr_));
        __asm__ volatile("fnstenv %0" : "=m"(saved_x87_));  // also masks x87 exceptions
        const std::uint32_t mxcsr = kDefaultMxcsr;
        const std::uint16_t control = kDefaultX87Control;
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
        __asm__ volatile("fldcw %0" : : "m"(control));
    }
    ~DefaultFloatingEnvironment()
    {
        __asm__ volatile("fldenv %0" : : "m"(saved_x87_));
        __asm__ volatile("ldmxcsr %0" : : "m"(saved_mxcsr_));
    }

    DefaultFloatingEnvironment(const DefaultFloatingEnvironment&) = delete;
    DefaultFloatingEnvironment& operator=(const DefaultFloatingEnvironment&) = delete;

private:
    static constexpr std::uint32_t kDefaultMxcsr = 0x1F80;     // all masked, to nearest, no FTZ/DAZ
    static constexpr std::uint16_t kDefaultX87Control = 0x027F;  // all masked, 53 bits, to nearest

    std::uint32_t saved_mxcsr_;
    struct {
        std::uint8_t bytes[28];  // the 32-bit protected-mode fnstenv image
    } saved_x87_;
};

}  // namespace fictif

#endif
