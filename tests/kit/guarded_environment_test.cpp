// A guarded device's calls leave the host's floating-point settings exactly
// as they were, flags included, whatever the device raised inside: the
// scaling device is called under each host's settings with the arguments
// that make its arithmetic raise.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dynamic_library.h"
#include "fictif.h"
#include "fp_registers.h"

namespace {

using fictif::host::DynamicLibrary;
using fictif::host::FpControl;

// Both units' controls and flags.
struct FpState {
    std::uint32_t mxcsr;
    std::uint16_t x87_control;
    std::uint16_t x87_flags;  // exception flags, stack fault and error summary

    static FpState read()
    {
        const FpControl controls = FpControl::read();
        std::uint16_t status;
        __asm__ volatile("fnstsw %0" : "=m"(status));
        return {controls.mxcsr, controls.x87, static_cast<std::uint16_t>(status & 0xFF)};
    }
    bool operator==(const FpState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FpState& s)
{
    return out << std::hex << "MXCSR 0x" << s.mxcsr << ", x87 control 0x" << s.x87_control << ", x87 flags 0x"
               << s.x87_flags << std::dec;
}

// Sets the x87 flags to `flags` (masked ones only, or the next x87
// instruction traps), keeping everything else.
void set_x87_flags(std::uint16_t flags)
{
    std::uint32_t environment[7];
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    environment[1] = (environment[1] & ~0xFFu) | flags;
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
}

struct HostSettings {
    const char* what;
    std::uint32_t mxcsr;
    std::uint16_t x87_control;
    std::uint16_t x87_flags;
};

// (what, MXCSR, x87 control, x87 flags the host already has)
const HostSettings kHosts[] = {
    {"the default", 0x1F80, 0x037F, 0x00},
    {"a Pascal host's", 0x1900, 0x1332, 0x00},
    {"a Pascal host's, with inexact and underflow already raised", 0x1900 | 0x30, 0x1332, 0x30},
    {"all unmasked, rounding up, flush to zero", 0xC000 | 0x4000, 0x0B40, 0x00},
};

const double kSignallingNan = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
// (voltage, the value stored): arguments that raise invalid operation,
// overflow and inexact in the scaling, and a plain one.
const std::pair<double, double> kWrites[] = {
    {kSignallingNan, std::numeric_limits<double>::quiet_NaN()},
    {1e308, std::numeric_limits<double>::infinity()},
    {-1e308, -std::numeric_limits<double>::infinity()},
    {1.5, 1.5},
};

TEST(GuardedDevice, PutsBackEveryHostSettingAndFlagAndGivesTheMaskedResults)
{
    DynamicLibrary library(fictif::host::host_path(SCALING_LIBRARY_FILE));
    ASSERT_TRUE(library.loaded()) << library.error();
    const auto sad = library.function<double(FICTIF_STDCALL*)(int, double)>("stdsad");
    const auto rsad = library.function<double(FICTIF_STDCALL*)(int)>("stdrsad");
    const auto ead = library.function<double(FICTIF_STDCALL*)(int)>("stdead");
    ASSERT_TRUE(sad && rsad && ead);

    const FpControl saved = FpControl::read();
    for (const auto& host : kHosts) {
        for (const auto& [volts, stored] : kWrites) {
            FpControl{host.mxcsr, host.x87_control}.write();
            set_x87_flags(host.x87_flags);
            const FpState before = FpState::read();
            const double written = sad(0, volts);
            const double read_back = rsad(0);
            const double reading = ead(0);
            const FpState after = FpState::read();
            saved.write();
            set_x87_flags(0);

            SCOPED_TRACE(std::string("under ") + host.what + " settings, sad(0, " + std::to_string(volts) + ")");
            EXPECT_EQ(after, before);
            for (const double got : {written, read_back}) {
                if (std::isnan(stored)) EXPECT_TRUE(std::isnan(got)) << got;
                else EXPECT_EQ(got, stored);
            }
            if (std::isnan(stored)) EXPECT_TRUE(std::isnan(reading)) << reading;
            else EXPECT_DOUBLE_EQ(reading, stored * 0.1);  // an input with a gain of 0.1
        }
    }
}

}  // namespace
