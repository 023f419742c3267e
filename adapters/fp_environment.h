// Runs the text flavour's arithmetic in the default SSE environment,
// whatever the host left: round to nearest, no flush of tiny values to zero,
// every exception masked. The text path does all its floating-point work in
// SSE (parsing and formatting are integer work but for one exact division
// or product), so the x87 unit's settings play no part. The host's MXCSR is
// put back exactly as it was, exception flags included; each load is made
// only when the register differs, since loading it is the costly step.
#ifndef FICTIF_ADAPTERS_FP_ENVIRONMENT_H
#define FICTIF_ADAPTERS_FP_ENVIRONMENT_H

#include <cstdint>

namespace fictif {

class DefaultFloatingEnvironment {
public:
    DefaultFloatingEnvironment()
    {
        __asm__ volatile("stmxcsr %0" : "=m"(host_mxcsr_));
        if ((host_mxcsr_ & ~kFlags) != kDefaultMxcsr) load(kDefaultMxcsr);
    }
    ~DefaultFloatingEnvironment()
    {
        std::uint32_t now;
        __asm__ volatile("stmxcsr %0" : "=m"(now));
        if (now != host_mxcsr_) load(host_mxcsr_);
    }

    DefaultFloatingEnvironment(const DefaultFloatingEnvironment&) = delete;
    DefaultFloatingEnvironment& operator=(const DefaultFloatingEnvironment&) = delete;

private:
    static constexpr std::uint32_t kDefaultMxcsr = 0x1F80;  // all masked, to nearest, no FTZ/DAZ
    static constexpr std::uint32_t kFlags = 0x3F;           // the sticky exception flags

    static void load(std::uint32_t mxcsr) { __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory"); }

    std::uint32_t host_mxcsr_;
};

}  // namespace fictif

#endif
