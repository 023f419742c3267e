// Writes a recording as CSV, in the style asked for.
#include <cmath>
#include <cstdio>

#include "driver/format.h"
#include "report/recording.h"

namespace fictif::probe {
namespace {

// Turns a recording into CSV text: an optional title row, a heading row, then samples and output
// changes merged by time. Each text cell is quoted only if it holds the separator, a quote or a
// line break, with inner quotes doubled, so "a,b" is quoted in the plain style but not with ";".
// The style also sets the decimal sign and line ends. A separate function words a plot's axis
// label from a unit.
std::string csv_field(const std::string& text, char separator)
{
    if (text.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string number_text(double v, const CsvStyle& style, bool time)
{
    std::string text;
    if (time) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.4f", v);
        // Without a digits setting, excel-fr uses 6 and plain 0, which falls through to
        // format_double, as do NaN and infinities. At 6 digits 3.14159265 becomes "3.14159".
        text = buffer;
    } else if (const int digits = style.digits.value_or(style.excel_fr ? 6 : 0); digits > 0 && std::isfinite(v)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        text = buffer;
    } else {
        text = format_double(v);
    }
    // Applies to times too: 0.1 becomes "0,1000". The comma needs no quoting, as this style
    // separates with ";".
    if (style.excel_fr)
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}

}  // namespace

// Expects times to be as long as rows, and both times and steps to be in ascending order.
void write_csv(const Recording& recording, const CsvStyle& style, std::ostream& out)
{
    const char separator = style.excel_fr ? ';' : ',';
    const char* const end = style.excel_fr ? "\r\n" : "\n";
    if (style.excel_fr) out << "\xEF\xBB\xBF";  // the byte-order mark, by which a spreadsheet knows UTF-8
    if (!recording.device_title.empty()) out << csv_field(recording.device_title, separator) << end;
    out << "t (s)";
    for (const auto& column : recording.columns) {
        std::string heading = column.call;
        if (!column.channel_name.empty()) heading += " " + column.channel_name;
        else if (!column.unit.empty()) heading += " (" + column.unit + ")";
        out << separator << csv_field(heading, separator);
    }
    // Decides the extra column once for heading and rows, so their cell counts agree.
    const bool changes = !recording.steps.empty();
    if (changes) out << separator << "change";
    out << end;
    const auto row = [&](double t, const std::vector<double>& values, const std::string& change) {
        out << number_text(t, style, true);
        // A reading that gave no answer is an empty cell, which a spreadsheet
        // leaves out of its sums and plots.
        for (const double v : values) out << separator << (std::isnan(v) ? "" : number_text(v, style, false));
        if (changes) out << separator << csv_field(change, separator);
        out << end;
    };
    // The samples and the changes, in time order.
    std::size_t s = 0;
    for (std::size_t r = 0; r < recording.rows.size(); ++r) {
        // With "<=", a change at the same time as a sample is written first: one at t = 0 comes
        // before the sample at 0.
        for (; s < recording.steps.size() && recording.steps[s].t <= recording.times[r]; ++s)
            row(recording.steps[s].t, recording.steps[s].after, recording.steps[s].writes);
        row(recording.times[r], recording.rows[r], "");
    }
    // Changes later than the last sample, or all of them when there are no samples.
    for (; s < recording.steps.size(); ++s) row(recording.steps[s].t, recording.steps[s].after, recording.steps[s].writes);
}

// "volts" gives "voltage (V)", an unknown unit such as "Hz" gives "(Hz)", and an empty one
// "value".
std::string axis_label_for(const std::string& unit)
{
    if (unit == "V" || unit == "mV" || unit == "volts") return "voltage (" + std::string(unit == "volts" ? "V" : unit) + ")";
    if (unit == "A" || unit == "mA") return "current (" + unit + ")";
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xB0 escape.
    if (unit == "\xC2\xB0" "C") return "temperature (" + unit + ")";
    return unit.empty() ? "value" : "(" + unit + ")";
}

}  // namespace fictif::probe
