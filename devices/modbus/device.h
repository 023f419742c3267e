// A Modbus TCP or RTU module as a device: its channels, their registers and
// the way to reach it come from the settings file beside the driver
// (fictif_modbus.ini, or bench3.ini for a copy named bench3.dll); the
// module is read and written through libmodbus. module_device.h says how
// it behaves, module_config.h what the file holds.
#ifndef FICTIF_DEVICES_MODBUS_DEVICE_H
#define FICTIF_DEVICES_MODBUS_DEVICE_H

#include "driver_kit.h"
#include "module_config.h"
#include "module_device.h"

struct Device {
    static constexpr char file_name[] = "fictif_modbus";
    static constexpr auto setting_keys = modbus_device::kModuleKeys;
    // Scaling is floating point: it keeps the kit's guard.

    static const fictif::kit::Channels& channels() { return modbus_device::channels(); }

    static fictif::kit::Answer<int> ea(int channel) { return modbus_device::ea(channel); }
    static fictif::kit::Answer<double> ead(int channel) { return modbus_device::ead(channel); }
    static fictif::kit::Answer<int> sa(int channel, int value) { return modbus_device::sa(channel, value); }
    static fictif::kit::Answer<double> sad(int channel, double value) { return modbus_device::sad(channel, value); }
    static fictif::kit::Answer<int> rsa(int channel) { return modbus_device::rsa(channel); }
    static fictif::kit::Answer<double> rsad(int channel) { return modbus_device::rsad(channel); }
    static fictif::kit::Answer<int> eb(int channel) { return modbus_device::eb(channel); }
    static fictif::kit::Answer<int> sb(int channel, int value) { return modbus_device::sb(channel, value); }
    static fictif::kit::Answer<int> rsb(int channel) { return modbus_device::rsb(channel); }
};

#endif
