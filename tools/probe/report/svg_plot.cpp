// The SVG of a recording: a plot a teacher can put in a handout, drawn with
// plain SVG 1.1 elements that every renderer knows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cp1252.h"
#include "driver/format.h"
#include "report/recording.h"

namespace fictif::probe {
namespace {

constexpr double kWidth = 720, kHeight = 440;
constexpr double kLeft = 70, kRight = 30, kTop = 20, kBottom = 56;  // margins around the plot area
constexpr double kLegendLine = 18;
constexpr double kLaneGap = 14, kLane = 38;  // a binary column's lane: its name, then its levels
constexpr double kCharWidth = 7.2, kTextHeight = 13;  // of a label at font size 13, for its box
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


// A rectangle of the picture, in pixels.
struct Box {
    double left, top, right, bottom;
    bool meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// Whether the segment from (x0, y0) to (x1, y1) passes through `box`
// (Liang-Barsky clipping).
bool crosses(const Box& box, double x0, double y0, double x1, double y1)
{
    double from = 0, to = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[] = {-dx, dx, -dy, dy}, q[] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) from = std::max(from, r);
        else to = std::min(to, r);
        if (from > to) return false;
    }
    return true;
}

using Polyline = std::vector<std::pair<double, double>>;  // in pixels

// How many of the lines' segments pass through `box`.
int crossings(const Box& box, const std::vector<Polyline>& lines)
{
    int n = 0;
    for (const auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            n += crosses(box, line[i - 1].first, line[i - 1].second, line[i].first, line[i].second);
    return n;
}

// A label's place: its anchor point and how the text hangs from it.
struct Place {
    double x, y;  // the anchor, on the text's baseline
    bool end;     // text-anchor end: the text ends at x
    Box box(double width) const
    {
        const double left = end ? x - width : x;
        return {left - 2, y - kTextHeight + 2, left + width + 2, y + 4};
    }
};

// Of `places`, the first whose box is inside `area`, meets no label placed
// before and no line; else the one that crosses the fewest lines.
Place clearest(const std::vector<Place>& places, double width, const Box& area, const std::vector<Polyline>& lines,
               const std::vector<Box>& placed)
{
    const Place* best = nullptr;
    int fewest = 0;
    for (const Place& p : places) {
        const Box b = p.box(width);
        if (b.left < area.left || b.right > area.right || b.top < area.top || b.bottom > area.bottom) continue;
        int n = crossings(b, lines);
        for (const Box& other : placed) n += b.meets(other) ? 1000 : 0;
        if (!best || n < fewest) best = &p, fewest = n;
        if (n == 0) break;
    }
    return best ? *best : places.front();
}
}  // namespace

void write_svg(const Recording& recording, std::ostream& out)
{
    const std::size_t columns = recording.columns.size();
    std::vector<std::vector<std::pair<double, double>>> lines;
    for (std::size_t c = 0; c < columns; ++c) lines.push_back(line_of(recording, c));
    std::vector<std::size_t> analog, lanes;
    for (std::size_t c = 0; c < columns; ++c) (recording.columns[c].binary ? lanes : analog).push_back(c);

    double t_lo = 0, t_hi = recording.times.empty() ? 1 : recording.times.back();
    double v_lo = HUGE_VAL, v_hi = -HUGE_VAL;
    for (const std::size_t c : analog)
        for (const auto& [t, v] : lines[c])
            if (std::isfinite(v)) v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v);
    for (const Mark& m : recording.marks) {
        if (!std::isfinite(m.value)) continue;
        if (m.vertical) t_hi = std::max(t_hi, m.value), t_lo = std::min(t_lo, m.value);
        else v_lo = std::min(v_lo, m.value), v_hi = std::max(v_hi, m.value);
    }
    if (v_lo > v_hi) v_lo = v_hi = 0;
    v_lo = std::min(v_lo, 0.0);  // a reading's zero is part of the picture
    const Ticks tx = ticks_over(t_lo, t_hi, 8), ty = ticks_over(v_lo, v_hi, 6);

    // The analog plot, when there is an analog column or a level to mark,
    // then the lanes under it, then the time axis's labels and the legend.
    bool levels_marked = false;
    for (const Mark& m : recording.marks) levels_marked = levels_marked || (!m.vertical && std::isfinite(m.value));
    const bool plotted = !analog.empty() || lanes.empty() || levels_marked;
    const double top = kTop + (recording.title.empty() ? 0 : 30) + (plotted ? 0 : 20);  // room for a time mark's label
    const double plot_w = kWidth - kLeft - kRight, plot_h = plotted ? kHeight - kTop - kBottom : 0;
    const double lanes_top = top + plot_h + (plotted && !lanes.empty() ? kLaneGap : 0);
    const double area_bottom = lanes_top + kLane * static_cast<double>(lanes.size());
    const double legend_top = area_bottom + kBottom;
    const double height = legend_top + kLegendLine * static_cast<double>(analog.size()) + 12;
    const auto x_of = [&](double t) { return kLeft + (t - t_lo) / (t_hi - t_lo) * plot_w; };
    const auto y_of = [&](double v) { return top + (v_hi - v) / (v_hi - v_lo) * plot_h; };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(kWidth, 0) << "\" height=\""
        << number(height, 0) << "\" viewBox=\"0 0 " << number(kWidth, 0) << " " << number(height, 0)
        << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!recording.title.empty())
        out << "<text x=\"" << number(kWidth / 2) << "\" y=\"" << number(kTop + 14)
            << "\" text-anchor=\"middle\" font-size=\"17\" font-weight=\"bold\">" << escaped(recording.title) << "</text>\n";
    // Grid and ticks: the time's through the plot and the lanes.
    out << "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (int i = 0; i < tx.count; ++i) {
        const double x = x_of(tx.first + i * tx.step);
        if (plotted)
            out << "<line x1=\"" << number(x) << "\" y1=\"" << number(top) << "\" x2=\"" << number(x) << "\" y2=\""
                << number(top + plot_h) << "\"/>\n";
        if (!lanes.empty())
            out << "<line x1=\"" << number(x) << "\" y1=\"" << number(lanes_top) << "\" x2=\"" << number(x) << "\" y2=\""
                << number(area_bottom) << "\"/>\n";
    }
    for (int i = 0; plotted && i < ty.count; ++i) {
        const double y = y_of(ty.first + i * ty.step);
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + plot_w)
            << "\" y2=\"" << number(y) << "\"/>\n";
    }
    out << "</g>\n";
    if (plotted && v_lo < 0 && v_hi > 0)  // the zero line, when the axis does not start there
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y_of(0)) << "\" x2=\"" << number(kLeft + plot_w)
            << "\" y2=\"" << number(y_of(0)) << "\" stroke=\"#888888\" stroke-width=\"1\"/>\n";
    out << "<g fill=\"black\">\n";
    for (int i = 0; i < tx.count; ++i) {
        const double t = tx.first + i * tx.step;
        out << "<text x=\"" << number(x_of(t)) << "\" y=\"" << number(area_bottom + 18)
            << "\" text-anchor=\"middle\">" << number(t, tx.decimals) << "</text>\n";
    }
    for (int i = 0; plotted && i < ty.count; ++i) {
        const double v = ty.first + i * ty.step;
        out << "<text x=\"" << number(kLeft - 8) << "\" y=\"" << number(y_of(v) + 4) << "\" text-anchor=\"end\">"
            << number(v, ty.decimals) << "</text>\n";
    }
    // Axes and their labels; the value axis by the analog columns' unit.
    std::string unit = analog.empty() ? "" : recording.columns[analog[0]].unit;
    for (const std::size_t c : analog)
        if (recording.columns[c].unit != unit) unit.clear();
    const std::string y_label = recording.y_label.empty() ? axis_label_for(unit) : recording.y_label;
    out << "<text x=\"" << number(kLeft + plot_w / 2) << "\" y=\"" << number(area_bottom + 42)
        << "\" text-anchor=\"middle\">" << escaped(recording.x_label) << "</text>\n";
    if (plotted)
        out << "<text x=\"18\" y=\"" << number(top + plot_h / 2) << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
            << number(top + plot_h / 2) << ")\">" << escaped(y_label) << "</text>\n";
    out << "</g>\n";
    if (plotted)
        out << "<rect x=\"" << number(kLeft) << "\" y=\"" << number(top) << "\" width=\"" << number(plot_w) << "\" height=\""
            << number(plot_h) << "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";

    // The analog columns' lines, in pixels, that the marks' labels keep clear of.
    std::vector<Polyline> drawn;
    for (const std::size_t c : analog) {
        Polyline run;
        for (const auto& [t, v] : lines[c]) {
            if (!std::isfinite(v)) {
                if (!run.empty()) drawn.push_back(std::move(run));
                run.clear();
                continue;
            }
            run.emplace_back(x_of(t), y_of(v));
        }
        if (!run.empty()) drawn.push_back(std::move(run));
    }
    // The guide lines, across the plot (and the lanes, for a time); then
    // each one's value where neither a line nor another guide passes, on a
    // white ground.
    const Box plot_area{kLeft, plotted ? top : top - 20, kLeft + plot_w, plotted ? top + plot_h : top};
    std::vector<const Mark*> shown;
    for (const Mark& m : recording.marks) {
        if (!std::isfinite(m.value) || (!m.vertical && !plotted)) continue;
        shown.push_back(&m);
        Polyline guide;
        if (m.vertical) guide = {{x_of(m.value), plotted ? top : lanes_top}, {x_of(m.value), area_bottom}};
        else guide = {{kLeft, y_of(m.value)}, {kLeft + plot_w, y_of(m.value)}};
        out << "<line x1=\"" << number(guide[0].first) << "\" y1=\"" << number(guide[0].second) << "\" x2=\""
            << number(guide[1].first) << "\" y2=\"" << number(guide[1].second)
            << "\" stroke=\"#555555\" stroke-width=\"1.2\" stroke-dasharray=\"5 4\"/>\n";
        drawn.push_back(std::move(guide));
    }
    std::vector<Box> labels;
    for (const Mark* m : shown) {
        std::string text = m->vertical ? "t = " + format_double(m->value) + " s" : format_double(m->value);
        if (!m->vertical && !unit.empty()) text += " " + unit;
        const double width = kCharWidth * static_cast<double>(host::display_width(text));
        std::vector<Place> places;
        if (m->vertical) {
            const double x = x_of(m->value);
            const double high = plot_area.top + 14, low = plot_area.bottom - 6, middle = (high + low) / 2;
            for (const double y : {high, low, middle, (high + middle) / 2, (middle + low) / 2})
                for (const bool end : {false, true}) places.push_back({end ? x - 4 : x + 4, y, end});
        } else {
            const double y = y_of(m->value);
            const double right = kLeft + plot_w - 4, left = kLeft + 4, centre = kLeft + plot_w / 2;
            for (const double baseline : {y - 5, y + kTextHeight + 2})
                for (const auto& [x, end] : {std::pair{right, true}, std::pair{left, false}, std::pair{centre, false},
                                             std::pair{kLeft + plot_w / 4, false}, std::pair{kLeft + 3 * plot_w / 4, true}})
                    places.push_back({x, baseline, end});
        }
        const Place at = clearest(places, width, plot_area, drawn, labels);
        const Box box = at.box(width);
        labels.push_back(box);
        out << "<rect x=\"" << number(box.left) << "\" y=\"" << number(box.top) << "\" width=\"" << number(box.right - box.left)
            << "\" height=\"" << number(box.bottom - box.top) << "\" fill=\"white\" fill-opacity=\"0.85\"/>\n"
            << "<text x=\"" << number(at.x) << "\" y=\"" << number(at.y) << "\"" << (at.end ? " text-anchor=\"end\"" : "")
            << " fill=\"#333333\">" << escaped(text) << "</text>\n";
    }
    // A line per analog column, in its colour and dash, then the legend.
    const auto stroke = [](std::size_t c) {
        std::string attributes = "stroke=\"";
        attributes.append(kColours[c % std::size(kColours)]).append("\"");
        if (const char* dash = kDashes[c % std::size(kDashes)]; *dash) attributes.append(" stroke-dasharray=\"").append(dash).append("\"");
        return attributes;
    };
    for (const std::size_t c : analog) {
        // A sample with no answer leaves a gap: the line stops before it and
        // starts again after it.
        bool open = false;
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
    // Each binary column in its lane: its name, then a level held from each
    // sample to the next (high for anything but 0), filled under the high
    // parts; no answer leaves a gap.
    for (std::size_t k = 0; k < lanes.size(); ++k) {
        const std::size_t c = lanes[k];
        const double lane = lanes_top + kLane * static_cast<double>(k);
        const double high = lane + 18, low = lane + kLane - 5;
        const char* const colour = kColours[c % std::size(kColours)];
        const bool relay = recording.columns[c].relay;
        out << "<g class=\"lane\">\n<rect x=\"" << number(kLeft) << "\" y=\"" << number(lane) << "\" width=\"" << number(plot_w)
            << "\" height=\"" << number(kLane) << "\" fill=\"none\" stroke=\"#bbbbbb\" stroke-width=\"1\"/>\n"
            << "<rect x=\"" << number(kLeft + 1) << "\" y=\"" << number(lane + 1) << "\" width=\""
            << number(std::min(plot_w - 2, 6.2 * static_cast<double>(host::display_width(recording.columns[c].name)) + 8))
            << "\" height=\"14\" fill=\"white\" fill-opacity=\"0.85\"/>\n"
            << "<text x=\"" << number(kLeft + 4) << "\" y=\"" << number(lane + 12) << "\" font-size=\"11\" fill=\"#333333\">"
            << escaped(recording.columns[c].name) << "</text>\n"
            << "<text x=\"" << number(kLeft - 8) << "\" y=\"" << number(high + 4) << "\" text-anchor=\"end\" font-size=\"11\">"
            << (relay ? "on" : "1") << "</text>\n"
            << "<text x=\"" << number(kLeft - 8) << "\" y=\"" << number(low + 4) << "\" text-anchor=\"end\" font-size=\"11\">"
            << (relay ? "off" : "0") << "</text>\n";
        std::vector<Polyline> runs(1);
        const auto& points = lines[c];
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto [t, v] = points[i];
            if (!std::isfinite(v)) {
                if (!runs.back().empty()) runs.emplace_back();
                continue;
            }
            const double y = v != 0 ? high : low;
            if (!runs.back().empty()) runs.back().emplace_back(x_of(t), runs.back().back().second);  // held until now
            runs.back().emplace_back(x_of(t), y);
            // Held until the next sample, or to the end of the recording.
            if (i + 1 == points.size() || !std::isfinite(points[i + 1].second))
                runs.back().emplace_back(x_of(i + 1 == points.size() ? t : points[i + 1].first), y);
        }
        for (const Polyline& run : runs) {
            if (run.empty()) continue;
            out << "<polygon fill=\"" << colour << "\" fill-opacity=\"0.18\" stroke=\"none\" points=\"";
            for (const auto& [x, y] : run) out << number(x) << "," << number(y) << " ";
            out << number(run.back().first) << "," << number(low) << " " << number(run.front().first) << "," << number(low) << "\"/>\n";
            out << "<path class=\"levels\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" d=\"";
            for (std::size_t i = 0; i < run.size(); ++i) out << (i ? " L" : "M") << number(run[i].first) << "," << number(run[i].second);
            out << "\"/>\n";
        }
        out << "</g>\n";
    }
    for (std::size_t k = 0; k < analog.size(); ++k) {
        const std::size_t c = analog[k];
        const double y = legend_top + kLegendLine * static_cast<double>(k) + 4;
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + 40) << "\" y2=\""
            << number(y) << "\" " << stroke(c) << " stroke-width=\"3\"/>\n"
            << "<text x=\"" << number(kLeft + 48) << "\" y=\"" << number(y + 4) << "\">" << escaped(recording.columns[c].name)
            << "</text>\n";
    }
    out << "</svg>\n";
}

}  // namespace fictif::probe
