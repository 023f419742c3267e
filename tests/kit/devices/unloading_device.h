// A device that closes its port when the driver is unloaded: its on_unload
// appends a line to the file UNLOADING_DEVICE_LOG names, and analog input 0
// reads 1, so that a host has something to call first.
#ifndef FICTIF_TESTS_UNLOADING_DEVICE_H
#define FICTIF_TESTS_UNLOADING_DEVICE_H

#include <cstdio>
#include <cstdlib>

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "unloading";
    static constexpr char title[] = "Appareil qui se ferme";
    static constexpr char detail[] = "Il ferme son port quand on le d\xE9" "charge";

    static constexpr auto analog_input_names = fictif::kit::names("ea 0");
    static constexpr auto analog_output_names = fictif::kit::names();
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();
    static constexpr bool needs_floating_point_guard = false;

    static int ea(int) { return 1; }
    static double ead(int) { return 1.0; }

    static void on_unload()
    {
        const char* log = std::getenv("UNLOADING_DEVICE_LOG");
        if (!log) return;
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fputs("unloaded\n", file);
            std::fclose(file);
        }
    }
};

#endif
