// A device with a function-local static whose initialisation takes a while,
// as a device's table read at first use would: analog input 0 reads the
// static's value, analog input 1 how many times it was initialised. Many
// host threads reading input 0 at once must initialise it once.
#ifndef FICTIF_TESTS_LOCAL_STATIC_DEVICE_H
#define FICTIF_TESTS_LOCAL_STATIC_DEVICE_H

#include <atomic>

#include "driver_kit.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

struct Device {
    static constexpr char file_name[] = "local_static";
    static constexpr char title[] = "Appareil \xE0 statique locale";
    static constexpr char detail[] = "Il initialise une statique locale au premier appel";

    static constexpr auto analog_input_names = fictif::kit::names("valeur", "initialisations");
    static constexpr auto analog_output_names = fictif::kit::names();
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();
    static constexpr bool needs_floating_point_guard = false;

    static int ea(int channel)
    {
        if (channel == 1) return initialisations.load();
        static const int value = initialise();
        return value;
    }
    static double ead(int channel) { return ea(channel); }

private:
    static inline std::atomic<int> initialisations{0};

    // 50 ms: long enough for every thread that calls meanwhile to reach the
    // static before it is initialised.
    static int initialise()
    {
        ++initialisations;
#ifdef _WIN32
        Sleep(50);
#else
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
#endif
        return 42;
    }
};

#endif
