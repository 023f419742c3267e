// A device whose inputs fail in each of the ways a device reports, so that
// the detail shows each state: analog input 0 answers NaN, 1 cannot reach
// its instrument, 2 fails at a line of a file, 3 answers 1.5. Its output
// stores what it is given.
#ifndef FICTIF_TESTS_FAILING_DEVICE_H
#define FICTIF_TESTS_FAILING_DEVICE_H

#include <atomic>

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "failing";
    static constexpr char title[] = "Appareil d\xE9" "faillant";
    static constexpr char detail[] = "Banc 3";

    static constexpr auto analog_input_names = fictif::kit::names("nan", "injoignable", "fichier", "bon");
    static constexpr auto analog_output_names = fictif::kit::names("sortie");
    static constexpr auto binary_input_names = fictif::kit::names();
    static constexpr auto relay_names = fictif::kit::names();

    static fictif::kit::Answer<double> ead(int channel)
    {
        switch (channel) {
        case 0: return __builtin_nan("");
        case 1:
            fictif::kit::report_no_answer("127.0.0.1:5025", "timed out after 300 ms", 600);
            return fictif::kit::no_answer;
        case 2:
            fictif::kit::report_failure("bench3.ini:14", "unit: not an integer");
            return fictif::kit::no_answer;
        default: return 1.5;
        }
    }
    static int ea(int channel) { return channel; }

    static inline std::atomic<double> stored{0.0};
    static double sad(int, double value)
    {
        stored.store(value, std::memory_order_relaxed);
        return value;
    }
    static int sa(int, int value) { return value; }
    static double rsad(int) { return stored.load(std::memory_order_relaxed); }
    static int rsa(int) { return 0; }
};

#endif
