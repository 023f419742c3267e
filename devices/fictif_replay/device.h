// The replay: a device that plays a recording back. A copy renamed
// banc3.dll (libbanc3.so) reads banc3.ini beside it, whose [replay] section
// names the recording: a CSV of fictif-probe record, or a tap's trace. Its
// channels, names and title are the recording's; each reading answers what
// was recorded at the replay's time, which runs from the first call; the
// outputs and relays keep what the host writes, and change no input.
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_DEVICE_H
#define FICTIF_DEVICES_FICTIF_REPLAY_DEVICE_H

#include "driver_kit.h"
#include "replay.h"

struct Device {
    static constexpr char file_name[] = "fictif_replay";
    static constexpr auto setting_keys = replay::kSettingKeys;

    static const fictif::kit::Channels& channels() { return replay::channels(); }

    // The time is floating point: the operations keep the kit's guard.
    static fictif::kit::Answer<double> ead(int channel) { return replay::read_analog_input(channel); }
    static fictif::kit::Answer<int> ea(int channel) { return replay::read_analog_input_count(channel); }
    static fictif::kit::Answer<int> eb(int channel) { return replay::read_binary_input(channel); }

    static double sad(int channel, double value) { return replay::write_analog_output(channel, value); }
    static int sa(int channel, int value) { return static_cast<int>(replay::write_analog_output(channel, value)); }
    static fictif::kit::Answer<double> rsad(int channel) { return replay::read_analog_output(channel); }
    static fictif::kit::Answer<int> rsa(int channel) { return replay::read_analog_output_count(channel); }

    static int sb(int channel, int value) { return replay::write_relay(channel, value); }
    static fictif::kit::Answer<int> rsb(int channel) { return replay::read_relay(channel); }
};

#endif
