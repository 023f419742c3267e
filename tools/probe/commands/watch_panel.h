// The screen of fictif-probe watch: every channel of a driver by its name,
// each reading in the unit its name gives, the time since the last change
// of an output or relay as read back, the device's message when a call
// gives no answer, and a trace of each analog input; or, in a plot view,
// the traces of all the analog inputs or of one, on every row left.
// It reads the title, the detail and the names again every second, so that
// a device that changes them (a script saved again) shows the new ones.
#ifndef FICTIF_PROBE_COMMANDS_WATCH_PANEL_H
#define FICTIF_PROBE_COMMANDS_WATCH_PANEL_H

#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/channel_kinds.h"
#include "driver/channel_scale.h"
#include "driver/driver.h"
#include "terminal/terminal.h"

namespace fictif::probe {

// What the screen shows: the panel (tables and small traces), or a plot
// of every analog input or of one.
struct WatchView {
    enum class Kind { Panel, AllInputs, OneInput } kind = Kind::Panel;
    int input = 0;  // for OneInput
};

struct WatchOptions {
    int every_ms = 100;
    std::optional<double> low, high;  // --range: every trace's scale
    WatchView view;                    // --plot
};

class WatchPanel {
public:
    struct Channel {
        int number;
        std::string name;  // UTF-8, as the device gives it
        NameScale scale;
    };

    WatchPanel(const Driver& driver, const WatchOptions& options);

    // Reads the title, the detail and the channels' names again when a
    // second has passed since the last time (`now` in s).
    void read_names(double now);
    // A trace sample of every analog input, at `t` s.
    void sample(double t);
    // Reads every channel, and notes the outputs and relays whose read-back
    // changed; then the screen shows these readings.
    void read_channels(double now);
    // The screen at `now`, for a terminal of `size`: `prompt` is the line of
    // the keys or of what is being typed, `message` the last action's.
    std::string screen(double now, const Terminal::Size& size, const std::string& prompt, const std::string& message) const;

    const std::vector<Channel>& outputs() const { return outputs_; }
    const std::vector<Channel>& relays() const { return relays_; }
    // What a value for output `i` is asked in: "générateur E in V", or
    // "analog output 0" for a nameless one without a unit.
    std::string output_question(std::size_t i) const;
    // The name shown for a channel: its name without the parentheses.
    static std::string short_name(const Channel& c);

    // The next view, as the p key gives it (the panel, all inputs, input
    // 0, 1, ..., the panel), and the words for it.
    void next_view();
    std::string next_view_words() const;
    bool has_inputs() const { return !inputs_.empty(); }

private:
    struct Reading {
        std::optional<double> value;  // the double flavour (or the state of a binary one)
        std::optional<double> count;  // the int flavour, of an analog channel
        bool no_answer_value = false, no_answer_count = false;
    };
    using Key = std::pair<Channels, int>;

    std::vector<Channel> named(const ChannelKind& kind) const;
    void note(Channels kind, const Channel& c, std::optional<double> value, bool no_answer, double now);
    std::vector<std::string> tables(double now, std::size_t width) const;
    std::string status_line() const;
    std::string trace_of(std::size_t i, std::size_t columns, int height) const;
    std::string axis_of(std::size_t columns) const;
    std::string changed_since(Channels kind, const Channel& c, double now) const;
    std::string value_text(const Channel& c, const Reading& r, std::size_t unit_width) const;
    const Reading& reading(Channels kind, const Channel& c) const;
    double low_of(std::size_t i) const;
    double high_of(std::size_t i, double low) const;

    const Driver& driver_;
    WatchOptions options_;
    std::vector<Channel> inputs_, outputs_, binary_, relays_;
    std::string title_, detail_;
    double names_read_at_ = -1e300;
    std::map<Key, Reading> readings_;
    int no_answers_ = 0;
    std::string device_message_;  // when calls gave no answer
    struct Sample {
        double t;                    // s on the panel's clock
        std::vector<double> values;  // by input channel; NaN for none
    };
    std::deque<Sample> samples_;
    std::map<Key, double> last_read_back_;  // of each output and relay that answered
    std::map<Key, double> changed_at_;
    double last_change_ = NAN;
    std::string last_change_what_;
};

}  // namespace fictif::probe

#endif
