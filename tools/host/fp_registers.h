// The x86 floating-point control registers of the calling thread, read and
// written directly: how a host's settings are saved, played and put back.
#ifndef FICTIF_HOST_FP_REGISTERS_H
#define FICTIF_HOST_FP_REGISTERS_H

#include <cstdint>

namespace fictif::host {

struct FpControl {
    std::uint32_t mxcsr;  // SSE control and status
    std::uint16_t x87;    // x87 control word

    static FpControl read()
    {
        FpControl c{};
        __asm__ volatile("stmxcsr %0" : "=m"(c.mxcsr));
        __asm__ volatile("fnstcw %0" : "=m"(c.x87));
        return c;
    }
    void write() const
    {
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
        __asm__ volatile("fldcw %0" : : "m"(x87));
    }
    // Everything but the sticky exception flags of MXCSR.
    std::uint32_t mxcsr_controls() const { return mxcsr & ~0x3Fu; }
};

}  // namespace fictif::host

#endif
