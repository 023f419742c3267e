// The replayed device: the recording named by NAME.ini, loaded at the first
// call; its readings at the replay's time, which runs from that call; and
// the outputs and relays, which keep what the host writes.
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_REPLAY_H
#define FICTIF_DEVICES_FICTIF_REPLAY_REPLAY_H

#include <array>
#include <optional>

#include "runtime_channels.h"
#include "setting_keys.h"

namespace replay {

// [replay] file = session.csv (beside the driver, or a whole path), loop =
// no (yes: start again at the end), speed = 1 (2: twice as fast).
inline constexpr std::array<fictif::kit::SettingKey, 3> kSettingKeys{{
    {"replay", "file", fictif::kit::SettingType::text, ""},
    {"replay", "loop", fictif::kit::SettingType::flag, "no"},
    {"replay", "speed", fictif::kit::SettingType::number, "1", "0.001", "1000"},
}};

// The description of the recording, loaded on the first call; a recording
// that cannot be read has no channels, and its detail says why.
const fictif::kit::Channels& channels();

// Analog inputs: the double and the int readings, each from its own
// timeline or, when the recording has only the other, from that one (an
// int is the double rounded half away from zero).
std::optional<double> read_analog_input(int channel);
std::optional<int> read_analog_input_count(int channel);
// Binary inputs: 0 or 1.
std::optional<int> read_binary_input(int channel);

// Outputs and relays: what the host wrote last, or before it wrote, what
// the recording read back at this time (0 if it read nothing back).
double write_analog_output(int channel, double value);
std::optional<double> read_analog_output(int channel);
std::optional<int> read_analog_output_count(int channel);
int write_relay(int channel, int value);
std::optional<int> read_relay(int channel);

}  // namespace replay

#endif
