// Any instrument that speaks a line protocol (SCPI and its kind) over TCP
// or a serial port, as the settings file beside the driver describes it
// (fictif_scpi.ini, or bench3.ini for a copy named bench3.dll): each
// channel is a command of the file, sent through the kit's link.
// instrument_device.h says how it behaves, instrument_config.h what the
// file holds.
#ifndef FICTIF_DEVICES_FICTIF_SCPI_DEVICE_H
#define FICTIF_DEVICES_FICTIF_SCPI_DEVICE_H

#include "driver_kit.h"
#include "instrument_config.h"
#include "instrument_device.h"

struct Device {
    static constexpr char file_name[] = "fictif_scpi";
    static constexpr auto setting_keys = scpi_device::kInstrumentKeys;
    // Scaling is floating point: it keeps the kit's guard.

    static const fictif::kit::Channels& channels() { return scpi_device::channels(); }
    static void on_unload() { scpi_device::on_unload(); }

    static fictif::kit::Answer<int> ea(int channel) { return scpi_device::ea(channel); }
    static fictif::kit::Answer<double> ead(int channel) { return scpi_device::ead(channel); }
    static fictif::kit::Answer<int> sa(int channel, int value) { return scpi_device::sa(channel, value); }
    static fictif::kit::Answer<double> sad(int channel, double value) { return scpi_device::sad(channel, value); }
    static fictif::kit::Answer<int> rsa(int channel) { return scpi_device::rsa(channel); }
    static fictif::kit::Answer<double> rsad(int channel) { return scpi_device::rsad(channel); }
    static fictif::kit::Answer<int> eb(int channel) { return scpi_device::eb(channel); }
    static fictif::kit::Answer<int> sb(int channel, int value) { return scpi_device::sb(channel, value); }
    static fictif::kit::Answer<int> rsb(int channel) { return scpi_device::rsb(channel); }
};

#endif
