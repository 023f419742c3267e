// A recording as the replay plays it: for each reading of each channel, its
// answers over time, the channels' names, the device's texts and the
// changes the recording made. Read from a CSV of fictif-probe record or
// from a tap's trace.
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_RECORDING_H
#define FICTIF_DEVICES_FICTIF_REPLAY_RECORDING_H

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

// The readings a recording holds, each over the channels of its kind.
enum Reading { ea, ead, eb, rsa, rsad, rsb, kReadingCount };
// The kinds of channel, as the kit counts them.
enum Kind { analog_input, analog_output, binary_input, relay, kKindCount };

// One answer at a time, in seconds from the recording's start; a value
// that is no answer stays one.
struct Sample {
    double t;
    std::optional<double> value;
};

// A change the recording made (record's "then" steps): kept as a mark.
struct Mark {
    double t;
    std::string calls;  // "stdsb(0, 0)"
};

struct Recording {
    std::string title, detail;                           // UTF-8, "" if not recorded
    std::array<std::vector<std::string>, kKindCount> names;  // UTF-8; "" for a channel not named
    std::array<int, kKindCount> counts{};
    // samples[reading][channel], in time order.
    std::array<std::vector<std::vector<Sample>>, kReadingCount> samples;
    std::vector<Mark> marks;
    double end = 0;     // the last recorded time
    double period = 0;  // of a loop: the end and one step more

    // What `reading` of `channel` answered at time t: the last answer at or
    // before t, or the first if t comes before it; nothing if the recording
    // has none of that reading.
    const std::vector<Sample>* timeline(Reading reading, int channel) const;
};

// Building a recording as its file is read.
Kind kind_of(Reading reading);
// A channel the recording holds; false if it is beyond what a host looks for.
bool count_channel(Recording& recording, Kind kind, int channel);
// An answer of `reading` of `channel` at time t. One that does not count
// (an error value: maybe a channel the device lacks) adds no channel.
void add_sample(Recording& recording, Reading reading, int channel, double t, std::optional<double> value,
                bool counts = true);
// A channel's name; a preferred one (the double operations') replaces another.
void name_channel(Recording& recording, Kind kind, int channel, const std::string& name, bool preferred);
// Puts each timeline in time order and finds the end and the loop's period.
void finish(Recording& recording);

// Reads `text`, the file `file_name` (which problems name): a record CSV
// (plain or excel-fr) or a tap's trace. False with `problem` set
// ("session.csv:14: ...") if it cannot.
bool read_recording(std::string_view text, const std::string& file_name, Recording& out, std::string& problem);

// The sample at time t of a timeline (not empty).
const Sample& sample_at(const std::vector<Sample>& samples, double t);

}  // namespace replay

#endif
