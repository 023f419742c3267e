// Faults on demand: the [faults] section every driver with settings reads,
// so that a teacher can show what a lost connection does to a measurement
// and a host's author can test the host's handling of it.
//
//   [faults]
//   delay_ms = 100          ; every reading and write waits this long first
//   jitter_ms = 0           ; plus up to this much, at random
//   no_answer = ead:1, eb   ; these operations (optionally one channel) give no answer
//   no_answer_every = 0     ; N: every Nth reading or write gives no answer
//   down = no               ; yes: every reading and write gives no answer
//
// They apply live, as the other settings do, and while one is on the
// detail says so ("[fault: down]"), so that nobody takes a drill for a real
// failure. With none on, a call pays nothing more than the look at the
// settings' clock.
#ifndef FICTIF_KIT_SETTINGS_FAULTS_H
#define FICTIF_KIT_SETTINGS_FAULTS_H

#include <array>
#include <atomic>
#include <cstddef>

#include "setting_keys.h"

namespace fictif::kit {

class Settings;

// The operations a fault may name, as the settings write them.
enum class Operation : unsigned char { ea, ead, sa, sad, rsa, rsad, eb, sb, rsb };
inline constexpr int kOperationCount = 9;

// The keys are the kit's own (fault_keys, setting_keys.h). A no_answer
// item that names no operation, or no channel, is a problem of the
// settings, found by check_faults().
void check_faults(Settings& settings);
// Makes the faults of `settings` the ones in force. Called by the settings'
// loader, one thread at a time, when new settings are applied.
void apply_faults(const Settings& settings);

// The faults' text for the detail, "fault: delay 100 ms, down", or "".
void fault_text(char* out, std::size_t capacity);

// What the settings' gate (settings.h) asks: whether a fault is on, and
// whether it takes this call's answer away, after its delay.
namespace fault_detail {
extern std::atomic<bool> on;
bool fault(Operation operation, int channel);
}  // namespace fault_detail


}  // namespace fictif::kit

#endif
