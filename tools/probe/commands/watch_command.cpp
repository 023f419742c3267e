// fictif-probe watch: a live panel of every channel of any driver, redrawn
// at a fixed rate, for a student at a bench: each reading by its channel's
// name, the time since the last change of an output or relay, a trace of
// each analog input on a fixed scale with its zero line and a time axis
// marked every second, and keys to set an analog output and switch a relay.
// It fits 80 x 24 and gives a larger terminal's room to the traces.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

#include "commands/commands.h"
#include "commands/number_words.h"
#include "cp1252.h"
#include "driver/channel_scale.h"
#include "terminal/terminal.h"

namespace fictif::probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kColumnSeconds = 0.2;  // a trace's column: 5 to the second
constexpr std::size_t kKeptSamples = 2000;
constexpr double kNoAnswerDouble = -777.0;  // what a driver answers for a device that did not answer
constexpr int kNoAnswerInt = 777;

struct Channel {
    int number;
    std::string name;  // UTF-8, as the device gives it
    NameScale scale;
    double changed_at = NAN;  // s on the panel's clock, for an output or relay
};

std::vector<Channel> named(const Driver& driver, const std::string& stem, const std::string& double_stem)
{
    std::vector<Channel> channels;
    const int count = driver.named_channel_count({"std" + stem, "c" + stem, "std" + double_stem, "c" + double_stem});
    for (int ch = 0; ch < count; ++ch) {
        std::string name;
        for (const auto& s : {"std" + double_stem, "std" + stem}) {
            if (s == "std" || !name.empty()) continue;
            if (const auto v = driver.call(s, {ch}); v && v->text) name = host::utf8_from_cp1252(v->text);
        }
        channels.push_back({ch, name, scale_in_name(name)});
    }
    return channels;
}

std::string text_of(const Driver& driver, const std::string& op)
{
    const auto v = driver.call(op, {});
    return v && v->text ? host::utf8_from_cp1252(v->text) : "";
}

std::optional<double> number_of(const Driver& driver, const std::string& op, int channel)
{
    const auto v = driver.call(op, {channel});
    if (!v) return std::nullopt;
    return v->number();
}

std::string printed(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Characters of a UTF-8 text.
std::size_t characters(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// `text` cut or padded to `width` characters; a cut ends in "…".
std::string fitted(const std::string& text, std::size_t width)
{
    const std::size_t n = characters(text);
    if (n <= width) return text + std::string(width - n, ' ');
    std::string out;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == width - 1) break;
        out += text[i];
    }
    return width ? out + "\u2026" : "";
}

std::string right(const std::string& text, std::size_t width)
{
    const std::size_t n = characters(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

// A reading as its column shows it, right-aligned in `width`.
std::string volts_text(const std::optional<double>& v, std::size_t width)
{
    if (!v) return right("-", width);
    if (*v == kNoAnswerDouble) return right("no answer", width);
    return right(printed("%.4f", *v), width);
}
std::string count_text(const std::optional<double>& v, bool no_answer, std::size_t width)
{
    if (!v) return right("-", width);
    if (no_answer) return right("no answer", width);
    return right(printed("%.0f", *v), width);
}

std::string seconds_text(double s) { return printed(s < 100 ? "%.1f s" : "%.0f s", s); }

// What a key typed so far asks for: nothing, the number of an analog
// output, or a value for one.
struct Entry {
    enum class Step { None, Output, Value } step = Step::None;
    int output = 0;
    std::string typed;
    std::string message;  // the last action's outcome
};

struct Sample {
    double t;  // s on the panel's clock
    std::vector<double> values;  // one per analog input; NaN for none
};

// The block characters of a trace: kLower[n] fills the lower n eighths of
// a cell.
const char* const kLower[] = {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
const char kUpperHalf[] = "\u2580", kUpperEighth[] = "\u2594";

// The rows of one trace, `height` rows of `columns` cells over [low, high]
// (top row first): each sample a bar from the zero line (or the nearer edge
// of the range when 0 is outside it) to the value, and the zero line drawn
// where no bar covers it.
std::vector<std::string> trace_rows(const std::vector<double>& values, double low, double high, int height)
{
    const int eighths = height * 8;
    const auto level = [&](double v) {
        const double clamped = std::clamp(v, low, high);
        return static_cast<int>(std::lround((clamped - low) / (high - low) * eighths));
    };
    const int zero = level(0.0);
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    for (const double v : values) {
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
                const int filled = top - from;  // a bar hanging from the cell's ceiling
                row += filled >= 7 ? kLower[8] : filled >= 4 ? kUpperHalf : kUpperEighth;
            } else if (from < top && to > bottom) {
                row += kLower[std::max(1, at - bottom)];  // within one cell: its level
            } else if (zero % 8 == 0 && zero / 8 == r) {
                row += kLower[1];  // the zero line, on this cell's floor
            } else if (zero == eighths && r == height - 1) {
                row += kUpperEighth;  // the zero line at the top of the range
            } else {
                row += " ";
            }
        }
    }
    return rows;
}

std::string number_label(double v)
{
    std::string text = printed("%.3g", v);
    return text == "-0" ? "0" : text;
}

struct Options {
    int every_ms = 100;
    std::optional<double> low, high;  // --range
};

bool read_options(const std::vector<std::string>& words, Options& options, std::ostream& err)
{
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::string* value = i + 1 < words.size() ? &words[i + 1] : nullptr;
        if (words[i] == "--every") {
            const int ms = value ? read_int(*value).value_or(0) : 0;
            if (ms < 10 || ms > 10000) {
                err << "fictif-probe: watch: --every takes milliseconds from 10 to 10000\n";
                return false;
            }
            options.every_ms = ms;
        } else if (words[i] == "--range") {
            const auto comma = value ? value->find(',') : std::string::npos;
            const auto low = comma == std::string::npos ? std::nullopt : read_double(value->substr(0, comma));
            const auto high = comma == std::string::npos ? std::nullopt : read_double(value->substr(comma + 1));
            if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || !(*low < *high)) {
                err << "fictif-probe: watch: --range takes MIN,MAX, two numbers with MIN below MAX\n";
                return false;
            }
            options.low = low, options.high = high;
        } else {
            err << "fictif-probe: watch: unexpected argument '" << words[i] << "'\n";
            return false;
        }
    }
    return true;
}

class Panel {
public:
    Panel(const Driver& driver, const Options& options)
        : driver_(driver), options_(options), inputs_(named(driver, "nea", "nead")), outputs_(named(driver, "nsa", "nsad")),
          binary_(named(driver, "neb", "neb")), relays_(named(driver, "nsb", "nsb")), title_(text_of(driver, "stdtitre")),
          detail_(text_of(driver, "stddetail"))
    {
    }

    const std::vector<Channel>& outputs() const { return outputs_; }
    const std::vector<Channel>& relays() const { return relays_; }

    // A trace sample of every analog input, at `t`.
    void sample(double t)
    {
        Sample s{t, {}};
        for (const auto& c : inputs_) {
            const auto v = number_of(driver_, "stdead", c.number);
            s.values.push_back(v && *v != kNoAnswerDouble ? *v : NAN);
        }
        samples_.push_back(std::move(s));
        if (samples_.size() > kKeptSamples) samples_.pop_front();
    }

    // The screen at `now`, for a terminal of `size`.
    std::string screen(double now, const Terminal::Size& size, const Entry& entry)
    {
        const std::size_t width = static_cast<std::size_t>(std::max(size.columns - 1, 40));  // the last column stays free
        std::vector<std::string> top = {title_}, tables, bottom;
        if (!detail_.empty()) top.push_back(detail_);
        tables_of(now, width, tables);

        if (entry.step == Entry::Step::Output) {
            bottom.push_back("analog output number: " + entry.typed + "_   (Enter: done, Esc: cancel)");
        } else if (entry.step == Entry::Step::Value) {
            const auto& c = outputs_[static_cast<std::size_t>(entry.output)];
            const std::string what = c.scale.bare.empty() ? "analog output " + std::to_string(c.number) : c.scale.bare;
            bottom.push_back(what + " in volts: " + entry.typed + "_   (Enter: write, Esc: cancel)");
        } else {
            bottom.push_back("keys: a  set an analog output   0-9  switch that relay   q  quit");
        }
        bottom.push_back(entry.message);

        // The traces get the rows left, two or more to each when blank
        // lines can make room; the detail goes only when one row each would
        // not fit.
        const int traces = static_cast<int>(inputs_.size());
        const int axis = traces ? 2 : 0;
        const auto left = [&] { return size.rows - static_cast<int>(top.size() + 1 + tables.size() + bottom.size()) - axis; };
        while (traces && left() < 2 * traces && std::find(tables.begin(), tables.end(), std::string()) != tables.end())
            tables.erase(std::find(tables.begin(), tables.end(), std::string()));
        if (traces && left() < traces && top.size() > 1) top.pop_back();
        const int height = traces ? std::clamp(left() / traces, 1, 8) : 0;

        // The first line: the title, and the clock of the last change.
        std::string s;
        const std::string clock = std::isnan(last_change_) ? seconds_text(now) + " since the panel started"
                                                           : seconds_text(now - last_change_) + " since " + last_change_what_;
        const std::size_t clock_width = std::min(characters(clock), width > 12 ? width - 12 : width);
        s += fitted(top[0], width - clock_width - 1) + " " + fitted(clock, clock_width) + "\n";
        for (std::size_t i = 1; i < top.size(); ++i) s += fitted(top[i], width) + "\n";
        s += "\n";
        for (const auto& line : tables) s += fitted(line, width) + "\n";
        if (traces) s += trace_lines_of(width, height);
        for (const auto& line : bottom) s += fitted(line, width) + "\n";
        return s;
    }

    // Notes which outputs and relays read back something new.
    void note_changes(double now)
    {
        for (auto& c : outputs_) note(c, number_of(driver_, "stdrsad", c.number), now, "= ", " V");
        for (auto& c : relays_) {
            const auto on = number_of(driver_, "stdrsb", c.number);
            note(c, on, now, "", "");
        }
    }

private:
    void note(Channel& c, const std::optional<double>& value, double now, const char* before, const char* after)
    {
        auto& last = last_read_back_[&c];
        if (value && last && *value != *last) {
            c.changed_at = now;
            last_change_ = now;
            const std::string name = c.scale.bare.empty() ? c.name : c.scale.bare;
            const bool relay = before[0] == '\0';
            last_change_what_ = name + " " + (relay ? (*value == 0 ? "off" : "on") : before + printed("%g", *value) + after);
        }
        if (value) last = value;
    }

    std::string since(const Channel& c, double now) const
    {
        return std::isnan(c.changed_at) ? "" : seconds_text(now - c.changed_at) + " ago";
    }

    void tables_of(double now, std::size_t width, std::vector<std::string>& lines)
    {
        // The names' column: as wide as the longest name, within the line.
        constexpr std::size_t kValue = 11, kSince = 12;  // "no answer" with room; "  12.3 s ago"
        std::size_t names = 0;
        for (const auto* kind : {&inputs_, &outputs_, &binary_, &relays_})
            for (const auto& c : *kind) names = std::max(names, characters(c.name));
        const std::size_t room = width > 5 + 2 * kValue + kSince ? width - 5 - 2 * kValue - kSince : 8;
        names = std::clamp<std::size_t>(names, 8, room);
        const auto row = [&](const Channel& c) { return right(std::to_string(c.number), 3) + "  " + fitted(c.name, names); };
        const auto header = [&](const std::string& kind, const std::string& columns) {
            return fitted(kind, names + 5) + columns;
        };
        const auto add_blank = [&] {
            if (!lines.empty()) lines.push_back("");
        };
        if (!inputs_.empty()) {
            lines.push_back(header("Analog inputs", right("volts", kValue) + right("counts", kValue)));
            for (const auto& c : inputs_) {
                const auto volts = number_of(driver_, "stdead", c.number);
                const auto counts = number_of(driver_, "stdea", c.number);
                const bool silent = counts && *counts == kNoAnswerInt && (!volts || *volts == kNoAnswerDouble);
                lines.push_back(row(c) + volts_text(volts, kValue) + count_text(counts, silent, kValue));
            }
        }
        if (!outputs_.empty()) {
            add_blank();
            lines.push_back(header("Analog outputs (read back)", right("volts", kValue) + right("counts", kValue) + "  changed"));
            for (const auto& c : outputs_) {
                const auto volts = number_of(driver_, "stdrsad", c.number);
                const auto counts = number_of(driver_, "stdrsa", c.number);
                const bool silent = counts && *counts == kNoAnswerInt && (!volts || *volts == kNoAnswerDouble);
                lines.push_back(row(c) + volts_text(volts, kValue) + count_text(counts, silent, kValue) + "  " + since(c, now));
            }
        }
        if (!binary_.empty()) {
            add_blank();
            lines.push_back(header("Binary inputs", right("state", kValue)));
            for (const auto& c : binary_) {
                const auto state = number_of(driver_, "stdeb", c.number);
                lines.push_back(row(c) + count_text(state, state && *state == kNoAnswerInt, kValue));
            }
        }
        if (!relays_.empty()) {
            add_blank();
            lines.push_back(header("Relays (read back)", right("state", kValue) + std::string(kValue, ' ') + "  changed"));
            for (const auto& c : relays_) {
                const auto on = number_of(driver_, "stdrsb", c.number);
                const std::string state = !on ? "-" : *on == 0 ? "off" : *on == 1 ? "on" : *on == kNoAnswerInt ? "no answer" : printed("%.0f", *on);
                lines.push_back(row(c) + right(state, kValue) + std::string(kValue, ' ') + "  " + since(c, now));
            }
        }
    }

    // The traces and their time axis, in seconds since the last change.
    std::string trace_lines_of(std::size_t width, int height) const
    {
        constexpr std::size_t kGutter = 10;  // "  1  10 V┤"
        const std::size_t columns = width > kGutter + 10 ? width - kGutter : 10;
        const double origin = std::isnan(last_change_) ? 0.0 : last_change_;
        std::string s;

        // The newest samples, the newest at the right.
        const std::size_t shown = std::min(columns, samples_.size());
        const std::size_t first = samples_.size() - shown, blank = columns - shown;
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            const Channel& c = inputs_[i];
            const double low = options_.low ? *options_.low : c.scale.low ? *c.scale.low : auto_low(i);
            const double high = options_.high ? *options_.high : c.scale.high ? *c.scale.high : auto_high(i, low);
            std::vector<double> values(blank, NAN);
            for (std::size_t k = first; k < samples_.size(); ++k) values.push_back(samples_[k].values[i]);
            const auto rows = trace_rows(values, low, high, height);
            const int zero_row = static_cast<int>(std::lround((0 - low) / (high - low) * height * 8)) / 8;
            const std::string unit = (options_.low || c.scale.unit.empty() || c.scale.unit.size() > 2) ? "" : " " + c.scale.unit;
            for (int r = 0; r < height; ++r) {
                std::string label;
                if (r == 0) label = number_label(high) + unit;
                else if (r == height - 1 && low != 0) label = number_label(low);
                else if (height - 1 - r == zero_row && low < 0 && high > 0) label = "0";
                const std::string number = r == 0 ? right(std::to_string(c.number), 2) : "  ";
                s += number + right(label, kGutter - 3) + (label.empty() ? "\u2502" : "\u2524") + rows[static_cast<std::size_t>(r)] + "\n";
            }
        }
        // A mark where each whole second since the origin begins, and its number.
        std::string marks = std::string(kGutter - 1, ' ') + "\u2514";
        for (std::size_t col = 0; col < blank; ++col) marks += "\u2500";  // columns not sampled yet
        std::string labels(columns, ' ');
        std::size_t label_end = 0;  // the first column free for a label
        for (std::size_t col = blank; col < columns; ++col) {
            const std::size_t k = first + col - blank;
            const long second = static_cast<long>(std::floor(samples_[k].t - origin + 1e-9));
            const bool mark = k > 0 && static_cast<long>(std::floor(samples_[k - 1].t - origin + 1e-9)) != second;
            marks += mark ? "\u2534" : "\u2500";
            const std::string number = std::to_string(second);
            if (mark && col >= label_end && col + number.size() <= columns) {
                labels.replace(col, number.size(), number);
                label_end = col + number.size() + 1;
            }
        }
        labels = right("t (s)", kGutter - 1) + " " + labels;
        return s + marks + "\n" + labels + "\n";
    }

    // A scale for a channel whose name gives none: from 0 to what was seen.
    double auto_low(std::size_t i) const
    {
        double low = 0;
        for (const auto& s : samples_)
            if (std::isfinite(s.values[i])) low = std::min(low, s.values[i]);
        return low;
    }
    double auto_high(std::size_t i, double low) const
    {
        double high = 0;
        for (const auto& s : samples_)
            if (std::isfinite(s.values[i])) high = std::max(high, s.values[i]);
        return high > low ? high : low + 1;
    }

    const Driver& driver_;
    Options options_;
    std::vector<Channel> inputs_, outputs_, binary_, relays_;
    std::string title_, detail_;
    std::deque<Sample> samples_;
    std::map<const Channel*, std::optional<double>> last_read_back_;
    double last_change_ = NAN;
    std::string last_change_what_;
};

}  // namespace

int run_watch(const Driver& driver, const std::vector<std::string>& words, std::ostream& err)
{
    Options options;
    if (!read_options(words, options, err)) return kExitUsage;
    Panel panel(driver, options);

    Terminal terminal;
    if (!terminal.ready()) {
        err << "fictif-probe: watch: needs a terminal (standard input and output)\n";
        return kExitUsage;
    }
    Entry entry;
    const auto start = Clock::now();
    const auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };
    const auto at = [&](double s) { return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
    const auto sample_time = [](long n) { return static_cast<double>(n) * kColumnSeconds; };
    long next_sample = 0;
    auto next_frame = start;
    while (!Terminal::interrupted()) {
        const auto now = Clock::now();
        while (at(sample_time(next_sample)) <= now) panel.sample(sample_time(next_sample++));
        if (now >= next_frame) {
            panel.note_changes(seconds(now));
            terminal.draw(panel.screen(seconds(now), terminal.size(), entry));
            next_frame = now + std::chrono::milliseconds(options.every_ms);
        }

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(next_frame, at(sample_time(next_sample))) - Clock::now()).count();
        const auto key = terminal.key(static_cast<int>(std::max<long long>(wait, 0)));
        if (!key) continue;
        next_frame = Clock::now();  // show the key's effect at once
        const char k = *key;
        const auto& outputs = panel.outputs();
        if (entry.step == Entry::Step::None) {
            if (k == 'q' || k == 'Q') break;
            if (k >= '0' && k <= '9') {
                const int relay = k - '0';
                const auto on = number_of(driver, "stdrsb", relay);
                if (relay >= static_cast<int>(panel.relays().size()) || !on) {
                    entry.message = "no relay " + std::to_string(relay);
                } else {
                    driver.call("stdsb", {relay, *on == 0 ? 1 : 0});
                    entry.message = panel.relays()[static_cast<std::size_t>(relay)].name + (*on == 0 ? ": on" : ": off");
                }
            } else if (k == 'a' || k == 'A') {
                if (outputs.empty()) entry.message = "no analog output";
                else if (outputs.size() == 1) entry = {Entry::Step::Value, 0, "", ""};
                else entry = {Entry::Step::Output, 0, "", ""};
            }
            continue;
        }
        if (k == 27) {
            entry = {};
        } else if (k == '\b') {
            if (!entry.typed.empty()) entry.typed.pop_back();
        } else if (k == '\n') {
            if (entry.step == Entry::Step::Output) {
                const auto n = read_int(entry.typed);
                if (n && *n >= 0 && *n < static_cast<int>(outputs.size())) entry = {Entry::Step::Value, *n, "", ""};
                else entry = {Entry::Step::None, 0, "", "no analog output " + entry.typed};
            } else {
                std::string typed = entry.typed;
                std::replace(typed.begin(), typed.end(), ',', '.');  // a decimal comma reads as a point
                const auto volts = read_double(typed);
                const int output = entry.output;
                entry = {};
                if (!volts) {
                    entry.message = "not a number: " + typed;
                } else {
                    const auto stored = driver.call("stdsad", {output, *volts});
                    entry.message = outputs[static_cast<std::size_t>(output)].name + " <- " + typed +
                                    (stored ? " (stored " + printed("%.4f", stored->number()) + ")" : "");
                }
            }
        } else if (entry.typed.size() < 24 && ((k >= '0' && k <= '9') || k == '.' || k == ',' || k == '-' || k == '+' || k == 'e')) {
            entry.typed += k;
        }
    }
    return kExitOk;
}

}  // namespace fictif::probe
