// The scripted device: one driver for any device a Lua script describes.
// A copy of the driver renamed rl_circuit.dll (librl_circuit.so) runs
// rl_circuit.lua from its own folder; the script's table gives the title,
// the detail, the names of each kind's channels and the operations. The
// script runs under the kit's floating-point guard. Beside the script,
// NAME.ini may hold the kit's own settings: `trace = on`, and [faults].
#ifndef FICTIF_DEVICES_FICTIF_LUA_DEVICE_H
#define FICTIF_DEVICES_FICTIF_LUA_DEVICE_H

#include <array>

#include "driver_kit.h"
#include "scripted_device.h"

struct Device {
    static constexpr char file_name[] = "fictif_lua";
    // No keys of its own: its settings file holds only the kit's.
    static constexpr std::array<fictif::kit::SettingKey, 0> setting_keys{};

    static const fictif::kit::Channels& channels() { return scripted::channels(); }

    static fictif::kit::Answer<int> ea(int channel) { return scripted::call_int(SCRIPT_EA, channel); }
    static fictif::kit::Answer<double> ead(int channel) { return scripted::call_double(SCRIPT_EAD, channel); }
    static fictif::kit::Answer<int> sa(int channel, int value) { return scripted::call_int(SCRIPT_SA, channel, value); }
    static fictif::kit::Answer<double> sad(int channel, double value)
    {
        return scripted::call_double(SCRIPT_SAD, channel, value);
    }
    static fictif::kit::Answer<int> rsa(int channel) { return scripted::call_int(SCRIPT_RSA, channel); }
    static fictif::kit::Answer<double> rsad(int channel) { return scripted::call_double(SCRIPT_RSAD, channel); }
    static fictif::kit::Answer<int> eb(int channel) { return scripted::call_int(SCRIPT_EB, channel); }
    static fictif::kit::Answer<int> sb(int channel, int value) { return scripted::call_int(SCRIPT_SB, channel, value); }
    static fictif::kit::Answer<int> rsb(int channel) { return scripted::call_int(SCRIPT_RSB, channel); }
};

#endif
