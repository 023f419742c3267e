// The traces of fictif-probe watch: each analog input's recent samples as
// bars of block characters on a fixed scale, with its zero line, and the
// time axis under them.
#ifndef FICTIF_PROBE_COMMANDS_WATCH_TRACE_H
#define FICTIF_PROBE_COMMANDS_WATCH_TRACE_H

#include <cstddef>
#include <string>
#include <vector>

namespace fictif::probe {

// The columns left of a trace: "  1  10 V┤", the channel's number on the
// first row and the scale's labels.
constexpr std::size_t kTraceGutter = 10;

// `height` rows (top first) of one cell per value over [low, high]: each
// value a bar from the zero line (or the nearer edge of the range when 0
// is outside it), and the zero line where no bar covers it. A value that
// is not finite leaves its column blank.
std::vector<std::string> trace_rows(const std::vector<double>& values, double low, double high, int height);

// Those rows behind their gutter, one line each ending in "\n": channel
// `number` on the first row, the top of the scale there with `unit` when
// it fits, the bottom on the last, and 0 where it falls between.
std::string trace_lines(int number, const std::vector<double>& values, double low, double high, const std::string& unit,
                        int height);

// The time axis under traces of `times.size()` columns: a tick where each
// whole second since `origin` begins, and its number below. `times` are
// the columns' sample times (NaN for a column not sampled yet), `before`
// the time of the sample before the first column (NaN for none).
std::string time_axis(const std::vector<double>& times, double before, double origin);

}  // namespace fictif::probe

#endif
