// A recording of fictif-probe record: readings sampled over time, one
// column per reading, and how to write it as CSV and draw it as SVG.
#ifndef FICTIF_PROBE_RECORDING_H
#define FICTIF_PROBE_RECORDING_H

#include <ostream>
#include <string>
#include <vector>

namespace fictif::probe {

struct Recording {
    std::vector<std::string> labels;         // one per column, UTF-8
    std::string unit;                        // of every column, or "" if they differ or none is said
    std::vector<double> times;               // s, from the start
    std::vector<std::vector<double>> rows;   // one per time, one value per column
};

// "t (s)" and a column per reading; a field with a comma or a quote is quoted.
void write_csv(const Recording& recording, std::ostream& out);

// The recording as a plot: axes with ticks, the time and the unit, a line
// per column and a legend.
void write_svg(const Recording& recording, std::ostream& out);

// The unit a channel's name ends with in parentheses: "V" of "u_C (V)".
std::string unit_in_name(const std::string& name);

}  // namespace fictif::probe

#endif
