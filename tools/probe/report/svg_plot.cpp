// The SVG of a recording: a plot a teacher can put in a handout, drawn with
// plain SVG 1.1 elements that every renderer knows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/format.h"
#include "report/recording.h"

namespace fictif::probe {
namespace {

// The height covers the plot and its margins; write_svg adds the room for a title and for the
// legend.
constexpr double kWidth = 720, kHeight = 440;
constexpr double kLeft = 70, kRight = 30, kTop = 20, kBottom = 56;  // margins around the plot area
constexpr double kLegendLine = 18;
const char* const kColours[] = {"#1f5fbf", "#d2481b", "#2e8b3a", "#8c3fb5", "#b08a00", "#0d8c8c", "#c2185b", "#555555"};
// Dashes as well as colours, so that a copy in black and white keeps the
// lines apart.
const char* const kDashes[] = {"", "9 5", "2 4", "12 4 2 4", "6 3 1 3 1 3", "14 6"};

// Fixed-point text, never an exponent. Coordinates use the default of two decimals; tick labels
// pass the number that their step needs.
std::string number(double v, int decimals = 2)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::string escaped(const std::string& text)
{
    std::string out;
    // Going byte by byte is fine for UTF-8: the four characters replaced are ASCII, which never
    // occurs inside a longer sequence.
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Ticks at 1, 2 or 5 times a power of ten, about `wanted` of them over
// [lo, hi], which they then cover.
struct Ticks {
    // Tick i stands at first + i * step. Multiplying, rather than adding the step again and again,
    // keeps rounding errors from piling up.
    double first, step;
    int count;
    int decimals;
};
// Widens `lo` and `hi` in place to whole steps, so the caller must scale with the changed bounds.
// For 0 to 2.3 with 8 wanted, raw is 0.2875 and power 0.1; 0.1 and 0.2 are too small, so the step
// is 0.5, the range becomes 0 to 2.5 and there are 6 ticks with one decimal.
Ticks ticks_over(double& lo, double& hi, int wanted)
{
    // An empty range would make the logarithm below fail and the scaling divide by zero: 0 to 0
    // becomes -1 to 1.
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    const double raw = (hi - lo) / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // A bound a hair past a tick (a sample a little late) keeps that tick.
    lo = std::floor(lo / step + 1e-3) * step;
    // With a step of 2, an end at 10.0005 stays at 10 instead of growing to 12.
    hi = std::ceil(hi / step - 1e-3) * step;
    // A step of 0.5 has a logarithm of about -0.3, whose floor -1 means one decimal; steps of 1
    // and more need none. The 1e-9 keeps a power of ten that comes out a little low from getting a
    // digit too many.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // One tick more than there are steps, as both ends have one; rounding absorbs the error of the
    // division.
    return {lo, step, static_cast<int>(std::lround((hi - lo) / step)) + 1, decimals};
}

// A column's line: its samples, and at each step its reading just before
// and just after the change, at the change's instant.
std::vector<std::pair<double, double>> line_of(const Recording& recording, std::size_t c)
{
    std::vector<std::pair<double, double>> points;
    // Moves forward only, over all the calls below, so each step is added once. This needs both
    // the steps and the times in ascending order.
    std::size_t next_step = 0;
    const auto steps_until = [&](double t) {
        for (; next_step < recording.steps.size() && recording.steps[next_step].t <= t; ++next_step) {
            const Step& step = recording.steps[next_step];
            // Two points at the same instant make the vertical edge. With samples at 0 and 1 s and
            // a change from 0 to 5 at 0.5 s, the line is (0, 0), (0.5, 0), (0.5, 5), (1, 5).
            points.emplace_back(step.t, step.before[c]);
            points.emplace_back(step.t, step.after[c]);
        }
    };
    for (std::size_t r = 0; r < recording.rows.size(); ++r) {
        // Steps up to and including this time come first, so a sample taken at the instant of a
        // change follows the reading after it.
        steps_until(recording.times[r]);
        points.emplace_back(recording.times[r], recording.rows[r][c]);
    }
    // Adds the steps later than the last sample, which the loop does not reach.
    steps_until(HUGE_VAL);
    return points;
}

}  // namespace

void write_svg(const Recording& recording, std::ostream& out)
{
    const std::size_t columns = recording.columns.size();
    std::vector<std::vector<std::pair<double, double>>> lines;
    // Built before anything is drawn, because the value axis must also cover the readings around
    // the steps, which are not in the rows.
    for (std::size_t c = 0; c < columns; ++c) lines.push_back(line_of(recording, c));

    // The axis takes in 0 even if the first sample is later, and runs to the last time, or to 1
    // without samples.
    double t_lo = 0, t_hi = recording.times.empty() ? 1 : recording.times.back();
    // Starting inside out lets the first finite value set both bounds; if they are still crossed
    // after the marks, there was no value at all.
    double v_lo = HUGE_VAL, v_hi = -HUGE_VAL;
    for (const auto& line : lines)
        for (const auto& [t, v] : line)
            if (std::isfinite(v)) v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v);
    for (const Mark& m : recording.marks) {
        if (!std::isfinite(m.value)) continue;
        // A guide line outside the data stretches the axis: samples up to 10 s and a mark at 12 s
        // give an axis that reaches at least 12.
        if (m.vertical) t_hi = std::max(t_hi, m.value), t_lo = std::min(t_lo, m.value);
        else v_lo = std::min(v_lo, m.value), v_hi = std::max(v_hi, m.value);
    }
    if (v_lo > v_hi) v_lo = v_hi = 0;
    v_lo = std::min(v_lo, 0.0);  // a reading's zero is part of the picture
    // This comes after the last change to the bounds and before the scaling below, which reads the
    // widened bounds by reference.
    const Ticks tx = ticks_over(t_lo, t_hi, 8), ty = ticks_over(v_lo, v_hi, 6);

    // A title moves everything under it down by 30 and makes the picture taller; the plot area
    // keeps its size.
    const double top = kTop + (recording.title.empty() ? 0 : 30);
    const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
    const double legend_top = top + plot_h + kBottom;
    // With two columns and no title the legend starts at 20 + 364 + 56 = 440, and the height is
    // 440 + 36 + 12 = 488.
    const double height = legend_top + kLegendLine * static_cast<double>(columns) + 12;
    const auto x_of = [&](double t) { return kLeft + (t - t_lo) / (t_hi - t_lo) * plot_w; };
    // SVG's y grows downwards, so the highest value maps to the top edge.
    const auto y_of = [&](double v) { return top + (v_hi - v) / (v_hi - v_lo) * plot_h; };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(kWidth, 0) << "\" height=\""
        << number(height, 0) << "\" viewBox=\"0 0 " << number(kWidth, 0) << " " << number(height, 0)
        << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!recording.title.empty())
        out << "<text x=\"" << number(kWidth / 2) << "\" y=\"" << number(kTop + 14)
            << "\" text-anchor=\"middle\" font-size=\"17\" font-weight=\"bold\">" << escaped(recording.title) << "</text>\n";
    // Grid and ticks.
    out << "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    // SVG paints in document order: the grid goes first so that the axes and curves lie over it.
    for (int i = 0; i < tx.count; ++i) {
        const double x = x_of(tx.first + i * tx.step);
        out << "<line x1=\"" << number(x) << "\" y1=\"" << number(top) << "\" x2=\"" << number(x) << "\" y2=\""
            << number(top + plot_h) << "\"/>\n";
    }
    for (int i = 0; i < ty.count; ++i) {
        const double y = y_of(ty.first + i * ty.step);
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + plot_w)
            << "\" y2=\"" << number(y) << "\"/>\n";
    }
    out << "</g>\n";
    if (v_lo < 0 && v_hi > 0)  // the zero line, when the axis does not start there
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y_of(0)) << "\" x2=\"" << number(kLeft + plot_w)
            << "\" y2=\"" << number(y_of(0)) << "\" stroke=\"#888888\" stroke-width=\"1\"/>\n";
    out << "<g fill=\"black\">\n";
    for (int i = 0; i < tx.count; ++i) {
        const double t = tx.first + i * tx.step;
        out << "<text x=\"" << number(x_of(t)) << "\" y=\"" << number(top + plot_h + 18)
            << "\" text-anchor=\"middle\">" << number(t, tx.decimals) << "</text>\n";
    }
    for (int i = 0; i < ty.count; ++i) {
        const double v = ty.first + i * ty.step;
        out << "<text x=\"" << number(kLeft - 8) << "\" y=\"" << number(y_of(v) + 4) << "\" text-anchor=\"end\">"
            << number(v, ty.decimals) << "</text>\n";
    }
    // Axes and their labels.
    std::string unit = columns ? recording.columns[0].unit : "";
    // One shared unit is kept. Columns that differ leave it empty, which makes the default label
    // "value" and the levels below bare numbers.
    for (const auto& column : recording.columns)
        if (column.unit != unit) unit.clear();
    const std::string y_label = recording.y_label.empty() ? axis_label_for(unit) : recording.y_label;
    out << "<text x=\"" << number(kLeft + plot_w / 2) << "\" y=\"" << number(top + plot_h + 42)
        << "\" text-anchor=\"middle\">" << escaped(recording.x_label) << "</text>\n"
        << "<text x=\"18\" y=\"" << number(top + plot_h / 2) << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << number(top + plot_h / 2) << ")\">" << escaped(y_label) << "</text>\n</g>\n"
        << "<rect x=\"" << number(kLeft) << "\" y=\"" << number(top) << "\" width=\"" << number(plot_w) << "\" height=\""
        << number(plot_h) << "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";
    // The guide lines, each with its value.
    for (const Mark& m : recording.marks) {
        // Left out here as it was when the bounds were found; it has no place on the axis.
        if (!std::isfinite(m.value)) continue;
        const std::string value = format_double(m.value);
        out << "<g stroke=\"#555555\" stroke-width=\"1.2\" stroke-dasharray=\"5 4\" fill=\"none\">";
        if (m.vertical) {
            const double x = x_of(m.value);
            // The group ends before the text, which would otherwise inherit the dashed stroke.
            out << "<line x1=\"" << number(x) << "\" y1=\"" << number(top) << "\" x2=\"" << number(x) << "\" y2=\""
                << number(top + plot_h) << "\"/></g>\n<text x=\"" << number(x + 4) << "\" y=\"" << number(top + 14)
                << "\" fill=\"#333333\">t = " << escaped(value) << " s</text>\n";
        } else {
            const double y = y_of(m.value);
            out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + plot_w)
                << "\" y2=\"" << number(y) << "\"/></g>\n<text x=\"" << number(kLeft + plot_w - 4) << "\" y=\""
                << number(y - 5) << "\" text-anchor=\"end\" fill=\"#333333\">" << escaped(value);
            // The unit comes from the columns, even where the recording brings its own axis label.
            if (!unit.empty()) out << " " << escaped(unit);
            out << "</text>\n";
        }
    }
    // A line per column, in its colour and dash, then the legend.
    const auto stroke = [](std::size_t c) {
        std::string attributes = "stroke=\"";
        attributes.append(kColours[c % std::size(kColours)]).append("\"");
        // The first dash is empty and means a solid line, so the attribute is left out. Eight
        // colours and six dashes wrap separately: column 8 has the colour of column 0 but another
        // dash, and a pair first repeats at column 24.
        if (const char* dash = kDashes[c % std::size(kDashes)]; *dash) attributes.append(" stroke-dasharray=\"").append(dash).append("\"");
        return attributes;
    };
    for (std::size_t c = 0; c < columns; ++c) {
        // A sample with no answer leaves a gap: the line stops before it and
        // starts again after it.
        bool open = false;
        // `open` tells whether a points attribute is still being written; it must be closed at a
        // gap and after the last point, or the XML breaks.
        for (const auto& [t, v] : lines[c]) {
            if (!std::isfinite(v)) {
                if (open) out << "\"/>\n";
                open = false;
                continue;
            }
            if (!open) out << "<polyline fill=\"none\" " << stroke(c) << " stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
            open = true;
            out << number(x_of(t)) << "," << number(y_of(v)) << " ";
        }
        if (open) out << "\"/>\n";
    }
    for (std::size_t c = 0; c < columns; ++c) {
        // Entries are 18 apart, in column order, and use the same stroke function as the curves,
        // so that sample and curve match.
        const double y = legend_top + kLegendLine * static_cast<double>(c) + 4;
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + 40) << "\" y2=\""
            << number(y) << "\" " << stroke(c) << " stroke-width=\"3\"/>\n"
            << "<text x=\"" << number(kLeft + 48) << "\" y=\"" << number(y + 4) << "\">" << escaped(recording.columns[c].name)
            << "</text>\n";
    }
    out << "</svg>\n";
}

}  // namespace fictif::probe
