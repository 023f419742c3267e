// A device file with one common mistake, chosen by the macro MISTAKE_<name>
// (none: a device the kit accepts): the kit's contract check must stop the
// build with a message that names the member.
#ifndef FICTIF_TESTS_MISTAKEN_DEVICE_H
#define FICTIF_TESTS_MISTAKEN_DEVICE_H

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "mistaken";
    static constexpr char title[] = "Appareil mal \xE9" "crit";
    static constexpr char detail[] = "Une erreur par cas";

    static constexpr auto analog_input_names = fictif::kit::names("ea 0");
    static constexpr auto analog_output_names = fictif::kit::names("sa 0");
    static constexpr auto binary_input_names = fictif::kit::names();
#if defined(MISTAKE_too_many_relays)
    // 257 relays, one more than a host looks for.
#define RELAYS_4 "r", "r", "r", "r"
#define RELAYS_16 RELAYS_4, RELAYS_4, RELAYS_4, RELAYS_4
#define RELAYS_64 RELAYS_16, RELAYS_16, RELAYS_16, RELAYS_16
    static constexpr auto relay_names = fictif::kit::names(RELAYS_64, RELAYS_64, RELAYS_64, RELAYS_64, "r");
#else
    static constexpr auto relay_names = fictif::kit::names();
#endif

#if defined(MISTAKE_ea_return)
    static double ea(int) { return 0; }
#else
    static int ea(int) { return 0; }
#endif
#if defined(MISTAKE_ead_not_static)
    fictif::kit::Answer<double> ead(int) { return 0.0; }
#else
    static fictif::kit::Answer<double> ead(int) { return 0.0; }
#endif
#if defined(MISTAKE_sad_argument)
    static double sad(int, int value) { return value; }
#else
    static double sad(int, double value) { return value; }
#endif
    static int sa(int, int value) { return value; }
    static int rsa(int) { return 0; }
    static double rsad(int) { return 0.0; }

#if defined(MISTAKE_serve_ea)
    static bool serve_ea(int channel) { return channel < 2; }
#elif defined(MISTAKE_serves_ea_not_static)
    bool serves_ea(int channel) { return channel < 2; }
#endif
#if defined(MISTAKE_needs_fp_guard)
    static constexpr bool needs_fp_guard = false;
#elif defined(MISTAKE_guard_not_bool)
    static constexpr int needs_floating_point_guard = 0;
#endif
#if defined(MISTAKE_on_unload_result)
    static int on_unload() { return 0; }
#elif defined(MISTAKE_unload)
    static void unload() {}
#endif
};

#endif
