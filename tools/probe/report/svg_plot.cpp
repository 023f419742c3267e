// The SVG of a recording: a plot a teacher can put in a handout, drawn with
// plain SVG 1.1 elements that every renderer knows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "report/recording.h"

namespace fictif::probe {
namespace {

constexpr double kWidth = 720, kHeight = 440;
constexpr double kLeft = 70, kRight = 30, kTop = 20, kBottom = 56;  // margins around the plot area
constexpr double kLegendLine = 18;
const char* const kColours[] = {"#1f5fbf", "#d2481b", "#2e8b3a", "#8c3fb5", "#b08a00", "#0d8c8c", "#c2185b", "#555555"};

std::string number(double v, int decimals = 2)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::string escaped(const std::string& text)
{
    std::string out;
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
    double first, step;
    int count;
    int decimals;
};
Ticks ticks_over(double& lo, double& hi, int wanted)
{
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
    hi = std::ceil(hi / step - 1e-3) * step;
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    return {lo, step, static_cast<int>(std::lround((hi - lo) / step)) + 1, decimals};
}

}  // namespace

void write_svg(const Recording& recording, std::ostream& out)
{
    double t_lo = 0, t_hi = recording.times.empty() ? 1 : recording.times.back();
    double v_lo = HUGE_VAL, v_hi = -HUGE_VAL;
    for (const auto& row : recording.rows)
        for (const double v : row)
            if (std::isfinite(v)) v_lo = std::min(v_lo, v), v_hi = std::max(v_hi, v);
    if (v_lo > v_hi) v_lo = v_hi = 0;
    v_lo = std::min(v_lo, 0.0);  // a reading's zero is part of the picture
    const Ticks tx = ticks_over(t_lo, t_hi, 8), ty = ticks_over(v_lo, v_hi, 6);

    const double legend = kLegendLine * static_cast<double>(recording.labels.size());
    const double height = kHeight + legend + 12;
    const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
    const auto x_of = [&](double t) { return kLeft + (t - t_lo) / (t_hi - t_lo) * plot_w; };
    const auto y_of = [&](double v) { return kTop + (v_hi - v) / (v_hi - v_lo) * plot_h; };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(kWidth, 0) << "\" height=\""
        << number(height, 0) << "\" viewBox=\"0 0 " << number(kWidth, 0) << " " << number(height, 0)
        << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // Grid and ticks.
    out << "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (int i = 0; i < tx.count; ++i) {
        const double x = x_of(tx.first + i * tx.step);
        out << "<line x1=\"" << number(x) << "\" y1=\"" << number(kTop) << "\" x2=\"" << number(x) << "\" y2=\""
            << number(kTop + plot_h) << "\"/>\n";
    }
    for (int i = 0; i < ty.count; ++i) {
        const double y = y_of(ty.first + i * ty.step);
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + plot_w)
            << "\" y2=\"" << number(y) << "\"/>\n";
    }
    out << "</g>\n<g fill=\"black\">\n";
    for (int i = 0; i < tx.count; ++i) {
        const double t = tx.first + i * tx.step;
        out << "<text x=\"" << number(x_of(t)) << "\" y=\"" << number(kTop + plot_h + 18)
            << "\" text-anchor=\"middle\">" << number(t, tx.decimals) << "</text>\n";
    }
    for (int i = 0; i < ty.count; ++i) {
        const double v = ty.first + i * ty.step;
        out << "<text x=\"" << number(kLeft - 8) << "\" y=\"" << number(y_of(v) + 4) << "\" text-anchor=\"end\">"
            << number(v, ty.decimals) << "</text>\n";
    }
    // Axes and their labels.
    const std::string y_label = recording.unit.empty() ? "value" : recording.unit;
    out << "<text x=\"" << number(kLeft + plot_w / 2) << "\" y=\"" << number(kTop + plot_h + 42)
        << "\" text-anchor=\"middle\">t (s)</text>\n"
        << "<text x=\"18\" y=\"" << number(kTop + plot_h / 2) << "\" text-anchor=\"middle\" transform=\"rotate(-90 18 "
        << number(kTop + plot_h / 2) << ")\">" << escaped(y_label) << "</text>\n</g>\n"
        << "<rect x=\"" << number(kLeft) << "\" y=\"" << number(kTop) << "\" width=\"" << number(plot_w) << "\" height=\""
        << number(plot_h) << "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";
    // A line per column, then the legend.
    for (std::size_t c = 0; c < recording.labels.size(); ++c) {
        out << "<polyline fill=\"none\" stroke=\"" << kColours[c % std::size(kColours)]
            << "\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
        for (std::size_t r = 0; r < recording.rows.size(); ++r) {
            const double v = recording.rows[r][c];
            if (std::isfinite(v)) out << number(x_of(recording.times[r])) << "," << number(y_of(v)) << " ";
        }
        out << "\"/>\n";
    }
    for (std::size_t c = 0; c < recording.labels.size(); ++c) {
        const double y = kHeight + kLegendLine * static_cast<double>(c) + 4;
        out << "<line x1=\"" << number(kLeft) << "\" y1=\"" << number(y) << "\" x2=\"" << number(kLeft + 28) << "\" y2=\""
            << number(y) << "\" stroke=\"" << kColours[c % std::size(kColours)] << "\" stroke-width=\"3\"/>\n"
            << "<text x=\"" << number(kLeft + 36) << "\" y=\"" << number(y + 4) << "\">" << escaped(recording.labels[c])
            << "</text>\n";
    }
    out << "</svg>\n";
}

}  // namespace fictif::probe
