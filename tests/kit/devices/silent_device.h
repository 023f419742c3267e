// A device that never answers, as one that is unplugged: every operation of
// every kind gives no answer, which the kit turns into its error value.
#ifndef FICTIF_TESTS_SILENT_DEVICE_H
#define FICTIF_TESTS_SILENT_DEVICE_H

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "silent";
    static constexpr char title[] = "Appareil muet";
    static constexpr char detail[] = "Appareil muet: il ne r\xE9" "pond jamais";

    static constexpr auto analog_input_names = fictif::kit::names("ea 0", "ea 1", "ea 2");
    static constexpr auto analog_output_names = fictif::kit::names("sa 0");
    static constexpr auto binary_input_names = fictif::kit::names("eb 0", "eb 1");
    static constexpr auto relay_names = fictif::kit::names("relais 0", "relais 1", "relais 2", "relais 3");

    using Int = fictif::kit::Answer<int>;
    using Double = fictif::kit::Answer<double>;
    static Int ea(int) { return fictif::kit::no_answer; }
    static Double ead(int) { return fictif::kit::no_answer; }
    static Int sa(int, int) { return fictif::kit::no_answer; }
    static Double sad(int, double) { return fictif::kit::no_answer; }
    static Int rsa(int) { return fictif::kit::no_answer; }
    static Double rsad(int) { return fictif::kit::no_answer; }
    static Int eb(int) { return fictif::kit::no_answer; }
    static Int sb(int, int) { return fictif::kit::no_answer; }
    static Int rsb(int) { return fictif::kit::no_answer; }
};

#endif
