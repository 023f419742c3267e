// What a recording answers at a time, and which kind of file it is.
#include "recording.h"

#include <algorithm>

#include "most_channels.h"

#include "record_csv.h"
#include "tap_trace.h"

namespace replay {

// Collects answers by reading and channel while a file is parsed, then finds them by time.
// read_recording picks the parser from the text's first bytes, and the parser ends with finish,
// whose sorting the binary search of sample_at relies on. A channel without samples has a null
// timeline, to be tested before sample_at is called.
const std::vector<Sample>* Recording::timeline(Reading reading, int channel) const
{
    const auto& of = samples[reading];
    if (channel < 0 || static_cast<std::size_t>(channel) >= of.size() || of[static_cast<std::size_t>(channel)].empty())
        return nullptr;
    return &of[static_cast<std::size_t>(channel)];
}

const Sample& sample_at(const std::vector<Sample>& samples, double t)
{
    // The first sample later than t, so the one before it is the answer: with samples at 0, 1 and
    // 2, t = 1.5 gives the one at 1.
    const auto after = std::upper_bound(samples.begin(), samples.end(), t,
                                        [](double time, const Sample& s) { return time < s.t; });
    return after == samples.begin() ? samples.front() : *(after - 1);
}

Kind kind_of(Reading reading)
{
    switch (reading) {
    case ea:
    case ead: return analog_input;
    case rsa:
    case rsad: return analog_output;
    case eb: return binary_input;
    default: return relay;
    }
}

bool count_channel(Recording& recording, Kind kind, int channel)
{
    if (channel < 0 || channel >= fictif::kit::kMostChannelsPerKind) return false;
    int& count = recording.counts[kind];
    // The count is the highest channel plus one: channel 5 alone makes it 6, and channels 0 to 4
    // exist without samples.
    if (channel >= count) count = channel + 1;
    return true;
}

void add_sample(Recording& recording, Reading reading, int channel, double t, std::optional<double> value, bool counts)
{
    if (channel < 0 || channel >= fictif::kit::kMostChannelsPerKind) return;
    if (counts) count_channel(recording, kind_of(reading), channel);
    auto& of = recording.samples[reading];
    if (of.size() <= static_cast<std::size_t>(channel)) of.resize(static_cast<std::size_t>(channel) + 1);
    of[static_cast<std::size_t>(channel)].push_back({t, value});
    recording.end = std::max(recording.end, t);
}

void name_channel(Recording& recording, Kind kind, int channel, const std::string& name, bool preferred)
{
    if (name.empty() || !count_channel(recording, kind, channel)) return;
    auto& names = recording.names[kind];
    if (names.size() <= static_cast<std::size_t>(channel)) names.resize(static_cast<std::size_t>(channel) + 1);
    auto& kept = names[static_cast<std::size_t>(channel)];
    if (kept.empty() || preferred) kept = name;
}

void finish(Recording& recording)
{
    // The times every timeline holds, to find the last step.
    double last = 0, before_last = 0;
    for (auto& reading : recording.samples) {
        for (auto& timeline : reading) {
            // Stable, so of samples with equal times the one added last stays last, and sample_at
            // answers it.
            std::stable_sort(timeline.begin(), timeline.end(), [](const Sample& a, const Sample& b) { return a.t < b.t; });
            for (const Sample& s : timeline) {
                // Keeps the two greatest distinct times over all the timelines, starting from 0:
                // times 0, 1 and 2 give 2 and 1, hence a period of 3.
                if (s.t > last) before_last = last, last = s.t;
                else if (s.t < last && s.t > before_last) before_last = s.t;
            }
        }
    }
    recording.end = last;
    // A loop holds the last sample one step, as it was held while recording.
    recording.period = last > 0 ? last + (last - before_last) : 0;
}

bool read_recording(std::string_view text, const std::string& file_name, Recording& out, std::string& problem)
{
    // A UTF-8 byte order mark would keep either kind of heading from matching.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with("time,process,thread,function,arguments,result,duration_us"))
        return read_tap_trace(text, file_name, out, problem);
    return read_record_csv(text, file_name, out, problem);
}

}  // namespace replay
