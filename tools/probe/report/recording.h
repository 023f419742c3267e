// A recording of fictif-probe record: readings sampled over time, one
// column per reading, and how to write it as CSV and draw it as SVG.
#ifndef FICTIF_PROBE_RECORDING_H
#define FICTIF_PROBE_RECORDING_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fictif::probe {

struct Column {
    std::string name;  // the channel's name, UTF-8, without its unit: "tension uC du condensateur"
    std::string unit;  // "V", or "" if its name says none
    std::string call;          // the reading: "stdead(1)"
    std::string channel_name;  // the channel's whole name as the driver gives it, UTF-8, or ""
    // A binary input or a relay's read-back: 0 or 1, drawn in a lane of its
    // own under the plot of the other columns.
    bool binary = false;
    bool relay = false;  // of those, a relay's read-back: on and off
};

// A change of an output or relay at a known instant, with every column
// read just before and just after it: the plot draws it as a vertical step.
struct Step {
    double t;  // s
    std::vector<double> before, after;
    std::string writes;  // the calls made: "stdsb(0, 0) stdsad(0, 5)"
};

// A guide line of the plot: y = value (a level) or x = value (a time).
struct Mark {
    bool vertical;  // x = value
    double value;
};

struct Recording {
    std::vector<Column> columns;
    std::vector<double> times;               // s, from the start
    std::vector<std::vector<double>> rows;   // one per time, one value per column; NaN: no answer
    std::vector<Step> steps;                 // in time order

    std::string device_title;                // the driver's stdtitre, UTF-8, or ""
    std::string title;                       // of the plot, or ""
    std::string x_label = "t (s)", y_label;  // "" for the columns' unit's
    std::vector<Mark> marks;
};

// How a CSV is written. plain: "," and decimal points, the shortest
// digits that read back exactly; excel_fr: ";" and decimal commas, a UTF-8
// byte-order mark and CRLF line ends, as a French spreadsheet opens it,
// with 6 significant digits.
struct CsvStyle {
    bool excel_fr = false;
    std::optional<int> digits;  // significant digits of the readings
};

// A line with the device's title alone (a spreadsheet shows it above the
// table), then the table: the time and a column per reading, headed
// "t (s)" and each reading's call and its channel's name ("stdead(1)
// tension uC du condensateur (0 à 10 V)"), so that a replay knows each
// column's channel and name. When the recording made changes, a last
// column "change" holds the calls of each, on a row of its own at its time
// with the readings just after it. A field with the separator or a quote
// is quoted.
void write_csv(const Recording& recording, const CsvStyle& style, std::ostream& out);

// The recording as a plot: a title, axes with ticks and labels, a line per
// analog column in its own colour and dash, vertical steps at the changes,
// the guide lines with their labels where no line passes, and a legend of
// the channels' names; under it, each binary column in a lane of its own,
// high for 1 and low for 0, as a logic analyser draws it, on the same time
// axis.
void write_svg(const Recording& recording, std::ostream& out);

// The label of a value axis for `unit`: "voltage (V)", "(unit)".
std::string axis_label_for(const std::string& unit);

}  // namespace fictif::probe

#endif
