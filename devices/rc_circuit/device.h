// The RC device: a circuit whose output drives its inputs. Analog output 0
// is the generator E (0-10 V), relay 0 the switch K; analog inputs 0, 1 and
// 2 read the voltage applied to the RC branch, the capacitor's u_C and the
// resistor's u_R, and binary input 0 says whether u_C is 2.5 V or more.
// R and C are each bench's own (parameters.h): 10 kilohms and 100 uF, a
// time constant of 1 s, unless its settings say otherwise.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_DEVICE_H
#define FICTIF_DEVICES_RC_CIRCUIT_DEVICE_H

#include "converter.h"
#include "driver_kit.h"
#include "parameters.h"
#include "rc_circuit.h"

struct Device {
    static constexpr char file_name[] = "rc_circuit";
    // Windows-1252 bytes as escapes: \xE9 is "é", \xE0 "à", \xB5 "µ". The
    // detail names R and C without their values: finding the time
    // constant is the students' work, and each bench may have its own.
    static constexpr char title[] = "Circuit RC";
    static constexpr char detail[] =
        "Charge d'un condensateur C \xE0 travers R : g\xE9n\xE9rateur E, interrupteur K";

    // The volts names give each input's range, which a panel scales by.
    static constexpr auto analog_input_names = fictif::kit::names(  //
        "tension appliqu\xE9" "e au circuit (0-4095)", "tension uC du condensateur (0-4095)",
        "tension uR de la r\xE9sistance (0-4095)");
    static constexpr auto analog_input_double_names = fictif::kit::names(  //
        "tension appliqu\xE9" "e au circuit (0 \xE0 10 V)", "tension uC du condensateur (0 \xE0 10 V)",
        "tension uR de la r\xE9sistance (-10 \xE0 10 V)");
    static constexpr auto analog_output_names = fictif::kit::names("g\xE9n\xE9rateur E (0-4095)");
    static constexpr auto analog_output_double_names = fictif::kit::names("g\xE9n\xE9rateur E (0 \xE0 10 V)");
    static constexpr auto binary_input_names = fictif::kit::names("uC \xE0 2,5 V ou plus");
    static constexpr auto relay_names = fictif::kit::names("interrupteur K");
    // A bench's circuit, from rc_circuit.ini beside the driver (parameters.h).
    static constexpr auto setting_keys = rc_circuit::kSettingKeys;
    // Its physics is floating point: it keeps the kit's guard.

    static double ead(int channel) { return rc_circuit::reading(rc_circuit::parameters(), channel); }
    static int ea(int channel) { return rc_circuit::count_of(ead(channel), rc_circuit::kInputRanges[channel]); }
    static int eb(int) { return rc_circuit::voltages(rc_circuit::parameters()).capacitor >= kThreshold ? 1 : 0; }

    // Both writes set the one generator and return what it holds.
    static double sad(int, double volts)
    {
        const double stored = rc_circuit::clamp_volts(volts);
        rc_circuit::set_generator(rc_circuit::parameters(), stored);
        return stored;
    }
    static int sa(int, int count)
    {
        const int stored = rc_circuit::clamp_count(count);
        rc_circuit::set_generator(rc_circuit::parameters(), rc_circuit::volts_of(stored));
        return stored;
    }
    static double rsad(int) { return rc_circuit::generator(); }
    static int rsa(int) { return rc_circuit::count_of(rc_circuit::generator()); }

    static int sb(int, int value)
    {
        rc_circuit::set_switch(rc_circuit::parameters(), value != 0);
        return value;
    }
    static int rsb(int) { return rc_circuit::switch_on() ? 1 : 0; }

private:
    static constexpr double kThreshold = 2.5;  // V, the logic input's
};

#endif
