// What a channel's name says of its readings, in the parentheses it ends
// with: a unit, "tension uC (V)", or a range and a unit, "tension uC (0 à
// 10 V)", "(-10 to 10 V)", "(0-4095)". The panel scales its traces by that
// range; record labels its axis by the unit and its legend by the rest.
#ifndef FICTIF_PROBE_DRIVER_CHANNEL_SCALE_H
#define FICTIF_PROBE_DRIVER_CHANNEL_SCALE_H

#include <optional>
#include <string>

namespace fictif::probe {

struct NameScale {
    std::string bare;  // the name without its parentheses: "tension uC"
    std::string unit;  // "V", or ""
    std::optional<double> low, high;  // the range, when the name gives one (low < high)
};

// `name` is UTF-8.
NameScale scale_in_name(const std::string& name);

}  // namespace fictif::probe

#endif
