// A bench's circuit: R, C and how its inputs read, from the driver's
// settings, rc_circuit.ini beside it (or bench3.ini beside a copy named
// bench3.dll), read on first use and again when the file changes, while
// the host runs:
//
//   [circuit]
//   R = 10000      ; ohms
//   C = 100e-6     ; farads
//   noise = 0      ; volts: the standard deviation of each reading's noise
//   seed = 1       ; of the noise's sequence
//   bits = 0       ; 0: exact readings; N: quantised to N bits over each input's range
//
// A value that is no number, or outside its bounds, is replaced by its
// default, and the driver's detail names it.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_PARAMETERS_H
#define FICTIF_DEVICES_RC_CIRCUIT_PARAMETERS_H

#include <array>

#include "rc_circuit.h"
#include "setting_keys.h"

namespace rc_circuit {

inline constexpr std::array<fictif::kit::SettingKey, 5> kSettingKeys{{
    {"circuit", "R", fictif::kit::SettingType::number, "10000", "1", "1e9"},
    {"circuit", "C", fictif::kit::SettingType::number, "100e-6", "1e-12", "1000"},
    {"circuit", "noise", fictif::kit::SettingType::number, "0", "0", "10"},
    {"circuit", "seed", fictif::kit::SettingType::integer, "1", "0", ""},
    {"circuit", "bits", fictif::kit::SettingType::integer, "0", "0", "30"},
}};

// The parameters in force: read again, under a lock, when the kit has
// applied changed settings; otherwise one atomic comparison.
const Parameters& parameters();

}  // namespace rc_circuit

#endif
