// Floating-point exceptions a driver raises, caught instead of killing the
// host: while a TrapCatcher lives, an exception raised by a call made under
// `HostileFpSettings` is recorded, the unit's exceptions are masked and the
// faulting instruction runs again, giving its masked result. A vectored
// exception handler on Windows, a SIGFPE handler elsewhere.
#ifndef FICTIF_HOST_FP_TRAPS_H
#define FICTIF_HOST_FP_TRAPS_H

#include <cstdint>
#include <functional>
#include <string>

#include "fp_registers.h"

namespace fictif::host {

class TrapCatcher {
public:
    TrapCatcher();
    ~TrapCatcher();
    TrapCatcher(const TrapCatcher&) = delete;
    TrapCatcher& operator=(const TrapCatcher&) = delete;

    // Traps caught since the last call, and what the last one was.
    int take_count();
    static std::string describe(int code);
    int last_code() const;

    // Makes `call` under HostileFpSettings: what it raised, in words, or ""
    // when it raised nothing.
    std::string raised_by(const std::function<void()>& call);
};

// A Pascal host's floating-point settings for as long as it lives (x87
// control word 0x1332, MXCSR 0x1900: invalid operation, division by zero
// and overflow unmasked); the previous settings come back after.
class HostileFpSettings {
public:
    static constexpr std::uint16_t kX87Control = 0x1332;
    static constexpr std::uint32_t kMxcsr = 0x1900;
    HostileFpSettings();
    ~HostileFpSettings();
    // "x87 control 0x1332, MXCSR 0x1900", for messages.
    static std::string description();
    HostileFpSettings(const HostileFpSettings&) = delete;
    HostileFpSettings& operator=(const HostileFpSettings&) = delete;

private:
    FpControl saved_;
};

}  // namespace fictif::host

#endif
