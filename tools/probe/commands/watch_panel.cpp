// The screen of fictif-probe watch, from the readings of one frame.
#include "commands/watch_panel.h"

#include <algorithm>

#include "commands/panel.h"
#include "commands/watch_trace.h"
#include "cp1252.h"
#include "fictif.h"
#include "terminal/screen_text.h"

namespace fictif::probe {
namespace {

// At the 0.2 s between samples in run_watch, this is 400 s of history, and it bounds both the
// memory and the searches in low_of and high_of.
constexpr std::size_t kKeptSamples = 2000;
// Names change rarely and cost a call or more per channel, so they are not read again at each
// frame, which can come every 10 ms.
constexpr double kNamesEverySeconds = 1.0;
// Both error values are held as doubles because readings of either flavour arrive as doubles.
constexpr double kNoAnswerDouble = FICTIF_DOUBLE_ERROR;
constexpr double kNoAnswerInt = FICTIF_INT_ERROR;
constexpr int kPanelTraceRows = 3, kMostPanelTraceRows = 8;  // a trace under the tables
constexpr std::size_t kMessageLines = 3;  // of the device's message, wrapped
constexpr std::size_t kValue = 10, kSince = 12;  // " no answer"; "  12.3 s ago"

std::string text_of(const Driver& driver, const std::string& op)
{
    const auto v = driver.call(op, {});
    return v && v->text ? host::utf8_from_cp1252(v->text) : "";
}

// Tells two failures apart: empty when there is no result, shown as "-", and the error value,
// which the callers turn into "no answer".
std::optional<double> number_of(const Driver& driver, const std::string& op, int channel)
{
    const auto v = driver.call(op, {channel});
    if (!v) return std::nullopt;
    return v->number();
}

// One decimal up to 100 s, none after: 12.34 gives "12.3 s" and 130.2 gives "130 s".
std::string seconds_text(double s) { return printed(s < 100 ? "%.1f s" : "%.0f s", s); }

// A relay's state as its read-back says it.
std::string relay_state(const std::optional<double>& on, bool no_answer)
{
    if (!on) return "-";
    if (no_answer) return "no answer";
    // A read-back other than 0 or 1 is shown as its number rather than forced into on or off.
    return *on == 0 ? "off" : *on == 1 ? "on" : printed("%.0f", *on);
}

const ChannelKind& kind_of(Channels which)
{
    // The result is dereferenced without a test, so channel_kinds must hold an entry for each kind
    // asked for here.
    return *std::find_if(channel_kinds.begin(), channel_kinds.end(), [&](const ChannelKind& k) { return k.kind == which; });
}

}  // namespace

WatchPanel::WatchPanel(const Driver& driver, const WatchOptions& options) : driver_(driver), options_(options)
{
    // run_watch takes its first sample before its first read_names, so the channel lists are asked
    // for here.
    read_names(0);
}

std::vector<WatchPanel::Channel> WatchPanel::named(const ChannelKind& kind) const
{
    // Both calling families are listed for the count, while the names themselves are read below
    // through the "std" functions.
    std::vector<std::string> names;
    for (const char* prefix : {"std", "c"})
        for (const auto& stem : kind.name_stems) names.push_back(prefix + stem);
    std::vector<Channel> channels;
    const int count = driver_.named_channel_count(names);
    for (int ch = 0; ch < count; ++ch) {
        // The name of the double flavour first, the one of its readings in a unit.
        std::string name;
        // Goes through the stems from last to first and stops at the first that gives a text, so
        // an empty name falls back to the next flavour.
        for (auto stem = kind.name_stems.rbegin(); stem != kind.name_stems.rend() && name.empty(); ++stem)
            if (const auto v = driver_.call("std" + *stem, {ch}); v && v->text) name = host::utf8_from_cp1252(v->text);
        // A channel without a name is kept: its number is enough to read it, and short_name makes
        // up a label.
        channels.push_back({ch, name, scale_in_name(name)});
    }
    return channels;
}

void WatchPanel::read_names(double now)
{
    // Called at each frame, it returns at once until a second has passed since the last reading of
    // the names.
    if (now - names_read_at_ < kNamesEverySeconds) return;
    names_read_at_ = now;
    title_ = text_of(driver_, "stdtitre");
    detail_ = text_of(driver_, "stddetail");
    inputs_ = named(kind_of(Channels::AnalogInputs));
    outputs_ = named(kind_of(Channels::AnalogOutputs));
    binary_ = named(kind_of(Channels::BinaryInputs));
    relays_ = named(kind_of(Channels::Relays));
    // A plot of an input that is gone: the plot of those left.
    if (options_.view.kind == WatchView::Kind::OneInput && options_.view.input >= static_cast<int>(inputs_.size()))
        options_.view = inputs_.empty() ? WatchView{} : WatchView{WatchView::Kind::AllInputs, 0};
}

// Adds one column to the traces. Values are stored by position in inputs_, so samples taken before
// and after the list changed can differ in length; code that indexes them by input checks the size
// first.
void WatchPanel::sample(double t)
{
    Sample s{t, {}};
    for (const auto& c : inputs_) {
        const auto v = number_of(driver_, "stdead", c.number);
        // A missing result and "no answer" both become NAN, which low_of and high_of leave out of
        // the scale.
        s.values.push_back(v && *v != kNoAnswerDouble ? *v : NAN);
    }
    samples_.push_back(std::move(s));
    // One sample came in, so dropping one is enough to keep the limit.
    if (samples_.size() > kKeptSamples) samples_.pop_front();
}

void WatchPanel::read_channels(double now)
{
    // Cleared so that a channel which has disappeared does not keep its old reading. This also
    // ends the life of references given out by reading().
    readings_.clear();
    no_answers_ = 0;
    // An analog channel: the int flavour's 777 is a count like another
    // unless the double flavour gives no answer too.
    const auto analog = [&](Channels kind, const Channel& c, const char* value_op, const char* count_op) {
        Reading r{number_of(driver_, value_op, c.number), number_of(driver_, count_op, c.number)};
        r.no_answer_value = r.value && *r.value == kNoAnswerDouble;
        // The error value is a possible count, so the value decides: with 1.9 V read beside it, it
        // is shown as a count, and with the value missing or unanswered it is "no answer".
        r.no_answer_count = r.count && *r.count == kNoAnswerInt && (!r.value || r.no_answer_value);
        // Counts calls, not channels: the flags add 0 or 1 each, so an input silent in both
        // flavours adds 2.
        no_answers_ += r.no_answer_value + r.no_answer_count;
        readings_[{kind, c.number}] = r;
    };
    const auto binary = [&](Channels kind, const Channel& c, const char* op) {
        Reading r{number_of(driver_, op, c.number), std::nullopt};
        // A state comes from an int function and has no second flavour to check against, so the
        // error value is taken at its word.
        r.no_answer_value = r.value && *r.value == kNoAnswerInt;
        no_answers_ += r.no_answer_value;
        readings_[{kind, c.number}] = r;
    };
    for (const auto& c : inputs_) analog(Channels::AnalogInputs, c, "stdead", "stdea");
    for (const auto& c : outputs_) analog(Channels::AnalogOutputs, c, "stdrsad", "stdrsa");
    for (const auto& c : binary_) binary(Channels::BinaryInputs, c, "stdeb");
    for (const auto& c : relays_) binary(Channels::Relays, c, "stdrsb");
    // Asked after the channel calls, because the device's text is wanted as it stands following
    // the failures, and not asked for at all when each call answered.
    device_message_ = no_answers_ ? device_message(driver_, no_answers_) : "";

    // Only outputs and relays are followed for changes. Inputs move by themselves, and noting them
    // would keep restarting the clock that shows the time since something was set.
    for (const auto& c : outputs_) {
        const Reading& r = reading(Channels::AnalogOutputs, c);
        note(Channels::AnalogOutputs, c, r.value, r.no_answer_value, now);
    }
    for (const auto& c : relays_) {
        const Reading& r = reading(Channels::Relays, c);
        note(Channels::Relays, c, r.value, r.no_answer_value, now);
    }
}

const WatchPanel::Reading& WatchPanel::reading(Channels kind, const Channel& c) const
{
    // Stands for a channel not read yet; its empty value and count are drawn as "-". Being static,
    // it can be returned by reference.
    static const Reading none;
    const auto found = readings_.find({kind, c.number});
    return found == readings_.end() ? none : found->second;
}

// A change is a read-back that answered and differs from the last one that
// answered: a device that stops answering switched nothing.
void WatchPanel::note(Channels kind, const Channel& c, std::optional<double> value, bool no_answer, double now)
{
    // Returning before the store keeps the last good value: off, no answer, off is no change,
    // while off, no answer, on is one.
    if (!value || no_answer) return;
    const Key key{kind, c.number};
    const auto last = last_read_back_.find(key);
    // A first read-back has nothing to differ from, so starting the panel does not count as a
    // change.
    if (last != last_read_back_.end() && last->second != *value) {
        // Dated with the time of the frame that saw it, so the age shown is exact only to within
        // one frame.
        changed_at_[key] = now;
        last_change_ = now;
        const bool is_relay = kind == Channels::Relays;
        const std::string& unit = c.scale.symbol;
        last_change_what_ = short_name(c) + " " +
                            (is_relay ? relay_state(value, false) : "= " + printed("%g", *value) + (unit.empty() ? "" : " " + unit));
    }
    last_read_back_[key] = *value;
}

std::string WatchPanel::short_name(const Channel& c)
{
    // The name without its scale if there is one, else the whole name, else "channel N".
    if (!c.scale.bare.empty()) return c.scale.bare;
    return c.name.empty() ? "channel " + std::to_string(c.number) : c.name;
}

std::string WatchPanel::output_question(std::size_t i) const
{
    const Channel& c = outputs_[i];
    // The nameless case is handled here so that the question says "analog output 2" and not the
    // vaguer "channel 2" of short_name.
    const std::string what = c.scale.bare.empty() && c.name.empty() ? "analog output " + std::to_string(c.number) : short_name(c);
    return c.scale.symbol.empty() ? what : what + " in " + c.scale.symbol;
}

// Steps through a ring. With three inputs: panel, all, 0, 1, 2, panel. With one input, a plot of
// it alone would repeat the plot of all, so it goes panel, all, panel.
void WatchPanel::next_view()
{
    WatchView& v = options_.view;
    const int inputs = static_cast<int>(inputs_.size());
    if (v.kind == WatchView::Kind::Panel) v = {WatchView::Kind::AllInputs, 0};
    else if (v.kind == WatchView::Kind::AllInputs && inputs > 1) v = {WatchView::Kind::OneInput, 0};
    else if (v.kind == WatchView::Kind::OneInput && v.input + 1 < inputs) v = {WatchView::Kind::OneInput, v.input + 1};
    else v = {};
}

// Says where next_view would go, so its conditions have to be kept the same as the ones there;
// otherwise the key's label would be wrong.
std::string WatchPanel::next_view_words() const
{
    const WatchView& v = options_.view;
    const int inputs = static_cast<int>(inputs_.size());
    if (v.kind == WatchView::Kind::Panel) return inputs > 1 ? "plot all" : "plot";
    if (v.kind == WatchView::Kind::AllInputs && inputs > 1) return "plot 0";
    if (v.kind == WatchView::Kind::OneInput && v.input + 1 < inputs) return "plot " + std::to_string(v.input + 1);
    return "panel";
}

std::string WatchPanel::changed_since(Channels kind, const Channel& c, double now) const
{
    const auto at = changed_at_.find({kind, c.number});
    // Empty until a change has been seen, since how long the value stood before the panel started
    // is not known.
    return at == changed_at_.end() ? "" : seconds_text(now - at->second) + " ago";
}

std::string WatchPanel::value_text(const Channel& c, const Reading& r, std::size_t unit_width) const
{
    std::string unit;
    // The unit is left blank without a valid value, but its width is still filled so that the
    // counts column stays aligned.
    if (unit_width) unit.append(" ").append(fitted(r.value && !r.no_answer_value ? c.scale.symbol : std::string(), unit_width));
    if (!r.value) return right_aligned("-", kValue) + unit;
    if (r.no_answer_value) return right_aligned("no answer", kValue) + unit;
    return right_aligned(printed("%.4f", *r.value), kValue) + unit;
}

// Builds the tables as plain lines, a kind without channels being left out. The empty strings
// between tables matter to screen, which looks for them and removes them when the traces need
// room.
std::vector<std::string> WatchPanel::tables(double now, std::size_t width) const
{
    std::vector<std::string> lines;
    // The names' column: as wide as the longest name, within the line; the
    // units' as wide as the longest unit of the kind.
    const auto unit_width = [](const std::vector<Channel>& channels) {
        std::size_t w = 0;
        for (const auto& c : channels) w = std::max(w, host::display_width(c.scale.symbol));
        return w;
    };
    const std::size_t input_units = unit_width(inputs_), output_units = unit_width(outputs_);
    // The wider of the two unit columns, so that the names leave room for either table.
    const std::size_t units = std::max(input_units, output_units);
    std::size_t names = 0;
    for (const auto* kind : {&inputs_, &outputs_, &binary_, &relays_})
        for (const auto& c : *kind) names = std::max(names, host::display_width(c.name));
    // What a line needs beside the name: 5 for the number and its gap, two value columns, the
    // units with a space, and the age. With "V" as the widest unit that is 5 + 20 + 2 + 12 = 39,
    // which leaves 40 for names on a line of 79.
    const std::size_t fixed = 5 + 2 * kValue + (units ? units + 1 : 0) + kSince;
    // At least as wide as the kinds' titles over it ("Analog outputs (read back)").
    names = std::clamp<std::size_t>(std::max<std::size_t>(names, 21), 8, width > fixed + 8 ? width - fixed : 8);
    const auto row = [&](const Channel& c) { return right_aligned(std::to_string(c.number), 3) + "  " + fitted(c.name, names); };
    // The title covers the number, its gap and the name, which are names + 5 wide in `row`; the
    // two must change together.
    const auto header = [&](const std::string& kind, const std::string& columns) { return fitted(kind, names + 5) + columns; };
    const auto add_blank = [&] {
        if (!lines.empty()) lines.push_back("");
    };
    const auto count_text = [](const Reading& r) {
        if (!r.count) return right_aligned("-", kValue);
        if (r.no_answer_count) return right_aligned("no answer", kValue);
        return right_aligned(printed("%.0f", *r.count), kValue);
    };
    // Pads by the unit's width and its space, as value_text does, so that "counts" stands over its
    // numbers.
    const auto value_header = [&](std::size_t unit) { return right_aligned("value", kValue) + (unit ? std::string(unit + 1, ' ') : ""); };
    if (!inputs_.empty()) {
        lines.push_back(header("Analog inputs", value_header(input_units) + right_aligned("counts", kValue)));
        for (const auto& c : inputs_) {
            const Reading& r = reading(Channels::AnalogInputs, c);
            lines.push_back(row(c) + value_text(c, r, input_units) + count_text(r));
        }
    }
    if (!outputs_.empty()) {
        add_blank();
        lines.push_back(header("Analog outputs (read back)", value_header(output_units) + right_aligned("counts", kValue) + "  changed"));
        for (const auto& c : outputs_) {
            const Reading& r = reading(Channels::AnalogOutputs, c);
            lines.push_back(row(c) + value_text(c, r, output_units) + count_text(r) + "  " +
                            changed_since(Channels::AnalogOutputs, c, now));
        }
    }
    if (!binary_.empty()) {
        add_blank();
        lines.push_back(header("Binary inputs", right_aligned("state", kValue)));
        for (const auto& c : binary_) {
            const Reading& r = reading(Channels::BinaryInputs, c);
            const std::string state = !r.value ? "-" : r.no_answer_value ? "no answer" : printed("%.0f", *r.value);
            lines.push_back(row(c) + right_aligned(state, kValue));
        }
    }
    if (!relays_.empty()) {
        add_blank();
        // The blank column takes the place of the counts, which relays do not have.
        lines.push_back(header("Relays (read back)", right_aligned("state", kValue) + std::string(kValue, ' ') + "  changed"));
        for (const auto& c : relays_) {
            const Reading& r = reading(Channels::Relays, c);
            lines.push_back(row(c) + right_aligned(relay_state(r.value, r.no_answer_value), kValue) + std::string(kValue, ' ') +
                            "  " + changed_since(Channels::Relays, c, now));
        }
    }
    return lines;
}

// The outputs and relays in one line, for the plot view.
std::string WatchPanel::status_line() const
{
    std::string line;
    for (const auto& c : outputs_) {
        const Reading& r = reading(Channels::AnalogOutputs, c);
        // Four significant digits, fewer than in the tables, because the outputs and relays share
        // one line: 1.90234 becomes 1.902.
        const std::string value = !r.value ? "-" : r.no_answer_value ? "no answer"
                                                                     : printed("%.4g", *r.value) + (c.scale.symbol.empty() ? "" : " " + c.scale.symbol);
        line += (line.empty() ? "" : "   ") + short_name(c) + " " + value;
    }
    for (const auto& c : relays_) {
        const Reading& r = reading(Channels::Relays, c);
        line += (line.empty() ? "" : "   ") + short_name(c) + " " + relay_state(r.value, r.no_answer_value);
    }
    return line;
}

// A scale for a channel whose name gives none: from 0 to what was seen.
double WatchPanel::low_of(std::size_t i) const
{
    // The user's --range comes first, then the limits found in the channel's name, and only then
    // the samples.
    if (options_.low) return *options_.low;
    if (inputs_[i].scale.low) return *inputs_[i].scale.low;
    // Starting at 0 keeps zero in the scale: an input between 2 and 3 V is drawn from 0, one that
    // dips to -1 from -1.
    double low = 0;
    for (const auto& s : samples_)
        if (i < s.values.size() && std::isfinite(s.values[i])) low = std::min(low, s.values[i]);
    return low;
}
double WatchPanel::high_of(std::size_t i, double low) const
{
    if (options_.high) return *options_.high;
    if (inputs_[i].scale.high) return *inputs_[i].scale.high;
    double high = 0;
    for (const auto& s : samples_)
        if (i < s.values.size() && std::isfinite(s.values[i])) high = std::max(high, s.values[i]);
    // Keeps the scale from having no height: an input that has read nothing but 0 is drawn from 0
    // to 1.
    return high > low ? high : low + 1;
}

// The newest samples of input `i`, the newest at the right.
std::string WatchPanel::trace_of(std::size_t i, std::size_t columns, int height) const
{
    const std::size_t shown = std::min(columns, samples_.size());
    // Missing history is filled with NAN on the left. With 60 columns and 10 samples, 50 are blank
    // and the newest still stands at the right edge.
    std::vector<double> values(columns - shown, NAN);
    // An input that was not there when the sample was taken has no value at this position and gets
    // a blank.
    for (std::size_t k = samples_.size() - shown; k < samples_.size(); ++k)
        values.push_back(i < samples_[k].values.size() ? samples_[k].values[i] : NAN);
    const double low = low_of(i), high = high_of(i, low);
    return trace_lines(inputs_[i].number, values, low, high, inputs_[i].scale.symbol, height);
}

// In seconds since the last change.
std::string WatchPanel::axis_of(std::size_t columns) const
{
    const std::size_t shown = std::min(columns, samples_.size());
    const std::size_t first = samples_.size() - shown;
    // Padded exactly as in trace_of, so that each time stands under its sample.
    std::vector<double> times(columns - shown, NAN);
    for (std::size_t k = first; k < samples_.size(); ++k) times.push_back(samples_[k].t);
    // Passes the time of the sample just left of the first one shown, or NAN when there is none.
    // Zero is the last change, or the start while nothing has changed.
    return time_axis(times, first > 0 ? samples_[first - 1].t : NAN, std::isnan(last_change_) ? 0.0 : last_change_);
}

// Composes the whole frame from what the read methods stored, without calling the driver. The
// lines at the top and bottom are settled first, because the rows they leave decide the height and
// number of the traces.
std::string WatchPanel::screen(double now, const Terminal::Size& size, const std::string& prompt, const std::string& message) const
{
    const std::size_t width = static_cast<std::size_t>(std::max(size.columns - 1, 40));  // the last column stays free
    const std::size_t columns = width > kTraceGutter + 10 ? width - kTraceGutter : 10;
    const int traces = static_cast<int>(inputs_.size());
    // Without inputs a plot asked for on the command line falls back to the tables, which also
    // keeps the division by the number of traces below away from 0.
    const bool plot = options_.view.kind != WatchView::Kind::Panel && traces > 0;

    // The first lines: the title and the clock of the last change, then the
    // device's message when a call gave no answer, else its detail.
    const std::string clock = std::isnan(last_change_) ? seconds_text(now) + " since the panel started"
                                                       : seconds_text(now - last_change_) + " since " + last_change_what_;
    // Leaves the title 12 columns, its separating space included: on a line of 79 the clock gets
    // at most 67.
    const std::size_t clock_width = std::min(host::display_width(clock), width > 12 ? width - 12 : width);
    std::vector<std::string> top = {fitted(title_, width - clock_width - 1) + " " + fitted(clock, clock_width)};
    const bool message_shown = !device_message_.empty();
    if (message_shown)
        for (const auto& line : wrapped(device_message_, width, kMessageLines)) top.push_back(line);
    else if (!detail_.empty())
        top.push_back(detail_);
    // Two lines even when the message is empty, so the layout does not jump when one appears.
    const std::vector<std::string> bottom = {prompt, message};

    std::vector<std::string> body;
    int height = 0;
    std::vector<std::size_t> traced;
    if (plot) {
        // Every row left to the traces, each under a line of its name and value.
        body.push_back(status_line());
        if (options_.view.kind == WatchView::Kind::OneInput) traced.push_back(static_cast<std::size_t>(options_.view.input));
        else
            for (std::size_t i = 0; i < inputs_.size(); ++i) traced.push_back(i);
        const int n = static_cast<int>(traced.size());
        // What remains after the fixed lines, two rows held back and one heading per trace. With
        // 24 rows, two top lines and three inputs: 24 - 5 - 2 - 3 = 14, so 4 rows each.
        const int left = size.rows - static_cast<int>(top.size() + body.size() + bottom.size()) - 2 - n;
        // At least one row, so a very small terminal still gets its traces.
        height = std::max(1, left / n);
    } else {
        // The tables, then as many traces as fit at kPanelTraceRows rows
        // each: first the blank lines go, then the detail (never the
        // device's message), then the traces that do not fit.
        body = tables(now, width);
        // Counted in `left` as a flag and put into `body` only at the end; placed there now, it
        // would be removed by the search for blank lines.
        bool blank_after_top = true;
        // Worked out anew at each call, since the steps below shorten `top` and `body` between one
        // test and the next.
        const auto left = [&] {
            return size.rows - static_cast<int>(top.size() + blank_after_top + body.size() + bottom.size()) - 2;
        };
        while (traces && left() < kPanelTraceRows * traces && std::find(body.begin(), body.end(), "") != body.end())
            body.erase(std::find(body.begin(), body.end(), ""));
        // The size test protects the title, which is the first line of `top`.
        if (traces && left() < kPanelTraceRows * traces && top.size() > 1 && !message_shown) top.pop_back();
        if (traces && left() < kPanelTraceRows * traces) blank_after_top = false;
        int fit = std::min(traces, left() / kPanelTraceRows);
        // The note takes a row of its own, which can cost a trace: with three inputs and 6 rows
        // left, 6 / 3 would give two, but 5 / 3 leaves one.
        if (fit < traces) fit = std::max(0, (left() - 1) / kPanelTraceRows);  // and a line to say so
        for (int i = 0; i < fit; ++i) traced.push_back(static_cast<std::size_t>(i));
        // The rows are shared evenly within 3 to 8 each, less the note's row if there is one: 8
        // rows left for two of three traces is (8 - 1) / 2 = 3.
        height = fit ? std::clamp((left() - (fit < traces)) / fit, kPanelTraceRows, kMostPanelTraceRows) : 0;
        if (blank_after_top) body.insert(body.begin(), "");
        if (fit < traces) {
            // Inputs are counted from 0, so `fit` is also the first one left out: of three inputs
            // with one drawn, the note says "inputs 1-2", with two drawn "input 2".
            const std::string which = fit + 1 == traces ? "input " + std::to_string(traces - 1)
                                                        : "inputs " + std::to_string(fit) + "-" + std::to_string(traces - 1);
            body.push_back(fit ? "(no room here for the trace of " + which + ": p plots them)" : "(p plots the analog inputs)");
        }
    }

    std::string s;
    for (const auto& line : top) s += fitted(line, width) + "\n";
    for (const auto& line : body) s += fitted(line, width) + "\n";
    for (const std::size_t i : traced) {
        if (plot) {
            const Channel& c = inputs_[i];
            const std::string value = value_text(c, reading(Channels::AnalogInputs, c), host::display_width(c.scale.symbol));
            // The value is padded for the tables' column; here it follows the name, so the leading
            // spaces are cut.
            s += fitted(right_aligned(std::to_string(c.number), 2) + "  " + c.name + "  " + value.substr(value.find_first_not_of(' ')), width) + "\n";
        }
        s += trace_of(i, columns, height);
    }
    // One axis serves all the traces above it, as they are drawn with the same number of columns.
    if (!traced.empty()) s += axis_of(columns);
    for (const auto& line : bottom) s += fitted(line, width) + "\n";
    return s;
}

}  // namespace fictif::probe
