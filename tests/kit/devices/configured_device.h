// A device configured by a file beside its own library: analog input 0
// reads the number in configured.ini, found through the kit's driver
// folder, and gives no answer while there is no such file.
#ifndef FICTIF_TESTS_CONFIGURED_DEVICE_H
#define FICTIF_TESTS_CONFIGURED_DEVICE_H

#include "driver_kit.h"
#include "setting_file.h"

struct Device {
    static constexpr char file_name[] = "configured";
    static constexpr char title[] = "Appareil configur\xE9";
    static constexpr char detail[] = "Il lit configured.ini";

    static constexpr auto analog_input_names = fictif::kit::names("r\xE9glage");
    static constexpr auto analog_output_names = fictif::kit::names();
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();

    static fictif::kit::Answer<int> ea(int)
    {
        return read_setting((fictif::kit::driver_folder() / "configured.ini").open("r"));
    }
    static fictif::kit::Answer<double> ead(int channel)
    {
        const auto setting = ea(channel);
        if (!setting) return fictif::kit::no_answer;
        return *setting;
    }
};

#endif
