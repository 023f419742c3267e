// A device whose code calls a standard library function that throws: its
// analog input 0 reads the number in a text that holds none, with
// std::stoi. The kit compiles a device without exceptions, so nothing can
// catch it: the host ends.
#ifndef FICTIF_TESTS_THROWING_DEVICE_H
#define FICTIF_TESTS_THROWING_DEVICE_H

#include <string>

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "throwing";
    static constexpr char title[] = "Appareil qui l\xE8ve une exception";
    static constexpr char detail[] = "std::stoi sur un texte sans nombre";

    static constexpr auto analog_input_names = fictif::kit::names("ea 0", "ea 1");
    static constexpr auto analog_output_names = fictif::kit::names();
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();
    static constexpr bool needs_floating_point_guard = false;

    // Input 1 reads 1, as a device's code that does not throw.
    static int ea(int channel) { return channel == 1 ? 1 : std::stoi(reply); }
    static double ead(int channel) { return ea(channel); }

private:
    static inline const char* reply = "pas de nombre";
};

#endif
