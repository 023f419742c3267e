// The settings device without its settings: the same inputs, reading the
// defaults as constants, for the check of what settings and the trace cost
// a driver.
#ifndef FICTIF_TESTS_SETTINGS_TWIN_DEVICE_H
#define FICTIF_TESTS_SETTINGS_TWIN_DEVICE_H

#include <array>
#include <string_view>

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "settings_twin";
    static constexpr char title[] = "Appareil r\xE9gl\xE9";
    static constexpr char detail[] = "Il lit settings.ini";


    // ea 0: the port; ea 1: the timeout; ea 2: offset of [channel.2]
    static constexpr auto analog_input_names = fictif::kit::names("port", "timeout_ms", "offset 2");
    static constexpr auto analog_output_names = fictif::kit::names();
    // eb 0: invert; eb 1: 1 if [channel.2] gives its offset, else no answer
    static constexpr auto binary_input_names = fictif::kit::names("invert", "offset 2 given");
    static constexpr auto relay_names = fictif::kit::names();

    static int ea(int channel)
    {
        
        switch (channel) {
        case 0: return 5025;
        case 1: return 100;
        default: return 0;
        }
    }
    // ead 0: the gain; others as ea
    static double ead(int channel)
    {
        if (channel == 0) return 1.5;
        return ea(channel);
    }
    static fictif::kit::Answer<int> eb(int channel)
    {
        if (channel == 0) return 0;
        if (channel == 1) return fictif::kit::no_answer;
        return 1;
    }
};

#endif
