// What a channel's name says of its readings, in the parentheses it ends
// with: a unit, "tension uC (V)", or a range and a unit, "tension uC (0 à
// 10 V)", "(-10 to 10 V)", "(0-4095)". The panel scales its traces by that
// range and writes its readings in the unit's symbol; record labels its
// axis by the unit and its legend by the rest.
#ifndef FICTIF_PROBE_DRIVER_CHANNEL_SCALE_H
#define FICTIF_PROBE_DRIVER_CHANNEL_SCALE_H

#include <optional>
#include <string>

namespace fictif::probe {

struct NameScale {
    std::string bare;  // the name without its parentheses: "tension uC"
    std::string unit;  // "V", or "", as the name writes it: "volts", "°C"
    // The unit as a reading is written with it: "V" for "V", "volt" or
    // "volts", the unit as written for any other one word of at most 8
    // characters ("°C", "mA", "%", "tr/min"); "" for no unit, or for words
    // in the parentheses that are no unit ("(fermé à 40 °C)").
    std::string symbol;
    std::optional<double> low, high;  // the range, when the name gives one (low < high)
};

// `name` is UTF-8.
NameScale scale_in_name(const std::string& name);

}  // namespace fictif::probe

#endif
