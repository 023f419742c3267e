// A device that reads its setting from the current folder, as the configured
// device does from its driver's: the driver the configured device is measured
// against, which differs from it only by the kit's driver folder.
#ifndef FICTIF_TESTS_UNCONFIGURED_DEVICE_H
#define FICTIF_TESTS_UNCONFIGURED_DEVICE_H

#include "driver_kit.h"
#include "setting_file.h"

struct Device {
    static constexpr char file_name[] = "unconfigured";
    static constexpr char title[] = "Appareil configur\xE9";
    static constexpr char detail[] = "Il lit configured.ini";

    static constexpr auto analog_input_names = fictif::kit::names("r\xE9glage");
    static constexpr auto analog_output_names = fictif::kit::names();
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();

    static fictif::kit::Answer<int> ea(int)
    {
        return read_setting(std::fopen("configured.ini", "r"));
    }
    static fictif::kit::Answer<double> ead(int channel)
    {
        const auto setting = ea(channel);
        if (!setting) return fictif::kit::no_answer;
        return *setting;
    }
};

#endif
