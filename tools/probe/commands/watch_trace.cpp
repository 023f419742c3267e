// The traces of fictif-probe watch, drawn with block characters.
#include "commands/watch_trace.h"

#include <algorithm>
#include <cmath>

#include "cp1252.h"
#include "terminal/screen_text.h"

namespace fictif::probe {
namespace {

// kLower[n] fills the lower n eighths of a cell.
const char* const kLower[] = {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
// Bars hanging from a cell's ceiling have just these two partial shapes, so their lower ends are
// drawn more coarsely than the eighths of kLower.
const char kUpperHalf[] = "\u2580", kUpperEighth[] = "\u2594";

std::string number_label(double v)
{
    // A negative zero prints as "-0", which the next line turns into a plain "0".
    std::string text = printed("%.3g", v);
    return text == "-0" ? "0" : text;
}

// The small addition keeps a time that rounding left just under a whole second, such as
// 2.9999999999, in second 3.
long whole_second(double t, double origin) { return static_cast<long>(std::floor(t - origin + 1e-9)); }

}  // namespace

// Works in eighths of a cell counted from the bottom of the range; `high` must be above `low`,
// since the scale divides by their difference.
std::vector<std::string> trace_rows(const std::vector<double>& values, double low, double high, int height)
{
    const int eighths = height * 8;
    const auto level = [&](double v) {
        const double clamped = std::clamp(v, low, high);
        // Over -10 to 10 with two rows there are 16 eighths: 0 lies at 8, and 5 at 15 / 20 * 16 =
        // 12.
        return static_cast<int>(std::lround((clamped - low) / (high - low) * eighths));
    };
    const int zero = level(0.0);
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    for (const double v : values) {
        // A level is never negative, so -1 can mark a value that is not finite; it is tested
        // before the bar's ends are used.
        const int at = std::isfinite(v) ? level(v) : -1;
        const int from = std::min(at, zero), to = std::max(at, zero);
        for (int r = 0; r < height; ++r) {
            std::string& row = rows[static_cast<std::size_t>(height - 1 - r)];
            const int bottom = 8 * r, top = bottom + 8;
            if (at < 0) {
                row += " ";
            } else if (from < top && to > bottom && from <= bottom) {
                row += kLower[std::min(to, top) - bottom];  // a bar from the cell's floor
            } else if (from < top && to > bottom && to >= top) {
                // Here `from` is above the floor, so 1 to 7 eighths are filled: 1 to 3 show as an
                // eighth, 4 to 6 as a half, 7 as a full cell.
                const int filled = top - from;  // a bar hanging from the cell's ceiling
                row += filled >= 7 ? kLower[8] : filled >= 4 ? kUpperHalf : kUpperEighth;
            } else if (from < top && to > bottom) {
                row += kLower[std::max(1, at - bottom)];  // within one cell: its level
            } else if (zero % 8 == 0 && zero / 8 == r) {
                row += kLower[1];  // the zero line, on this cell's floor
            } else if (zero == eighths && r == height - 1) {
                // Zero at the very top is no row's floor, so the top row draws it on its ceiling.
                row += kUpperEighth;  // the zero line at the top of the range
            } else {
                row += " ";
            }
        }
    }
    return rows;
}

std::string trace_lines(int number, const std::vector<double>& values, double low, double high, const std::string& unit,
                        int height)
{
    constexpr std::size_t kLabel = kTraceGutter - 3;  // after the number, before the axis
    const auto rows = trace_rows(values, low, high, height);
    // Counted from the bottom, unlike `r`: for -10 to 10 over four rows it is 16 / 8 = 2, so "0"
    // goes on row 1.
    const int zero_row = static_cast<int>(std::lround((0 - low) / (high - low) * height * 8)) / 8;
    std::string s;
    for (int r = 0; r < height; ++r) {
        std::string label;
        if (r == 0) {
            label = number_label(high);
            if (!unit.empty() && host::display_width(label + " " + unit) <= kLabel) label += " " + unit;
        } else if (r == height - 1 && low != 0) {
            label = number_label(low);
        } else if (height - 1 - r == zero_row && low < 0 && high > 0) {
            label = "0";
        }
        const std::string channel = r == 0 ? right_aligned(std::to_string(number), 2) : "  ";
        s += channel + right_aligned(label, kLabel) + (label.empty() ? "\u2502" : "\u2524") + rows[static_cast<std::size_t>(r)] + "\n";
    }
    return s;
}

std::string time_axis(const std::vector<double>& times, double before, double origin)
{
    const std::size_t columns = times.size();
    std::string marks = std::string(kTraceGutter - 1, ' ') + "\u2514";
    std::string labels(columns, ' ');
    std::size_t label_end = 0;  // the first column free for a label
    double previous = before;
    for (std::size_t col = 0; col < columns; ++col) {
        const double t = times[col];
        // Comparing with the last finite time lets a tick follow a gap; several seconds passed in
        // between give one tick.
        const bool mark = std::isfinite(t) && std::isfinite(previous) && whole_second(previous, origin) != whole_second(t, origin);
        marks += mark ? "\u2534" : "\u2500";
        if (std::isfinite(t)) previous = t;
        if (!mark) continue;
        const std::string number = std::to_string(whole_second(t, origin));
        // A number that would touch the previous one or overrun the last column is left out, but
        // its tick stays.
        if (col >= label_end && col + number.size() <= columns) {
            labels.replace(col, number.size(), number);
            label_end = col + number.size() + 1;
        }
    }
    return marks + "\n" + right_aligned("t (s)", kTraceGutter - 1) + " " + labels + "\n";
}

}  // namespace fictif::probe
