// The replay's state: the recording, the time it runs on, the host's writes.
#include "replay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver_folder.h"
#include "lock.h"
#include "monotonic_ticks.h"
#include "most_channels.h"
#include "recording.h"
#include "settings.h"
#include "trace.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace replay {
namespace {

// Plays a recording against the clock and remembers what the host writes. channels() must run
// before the reads: it loads the settings and the recording once, publishes the description and
// starts the clock. From then on the recording does not change, so the reads use it without a
// lock. A read turns elapsed ticks into recording seconds, takes the sample at that time and
// converts it to the caller's type. Writes go to arrays under outputs_lock, and a written channel
// no longer answers from the recording.
constinit fictif::kit::Lock load_lock;
// Set with release after load(), read with acquire: a thread that sees true without the lock also
// sees the recording, looping and speed.
std::atomic<bool> loaded{false};
Recording recording;
bool looping = false;
double speed = 1;
std::int64_t start_ticks = 0;
std::atomic<bool> started{false};
fictif::kit::ChannelRegistry registry;

constexpr const char* kKindWords[kKindCount] = {"analog_input", "analog_output", "binary_input", "relay"};

bool is_absolute(const std::string& path)
{
#ifdef _WIN32
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
    return path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::FILE* open_recording(const std::string& path)
{
    if (!is_absolute(path)) return (fictif::kit::driver_folder() / path.c_str()).open("rb");
#ifdef _WIN32
    wchar_t wide[4096];
    // The path is UTF-8, which the narrow fopen of Windows would read in the process's code page.
    // The length -1 converts the terminator too; a path that does not fit gives 0.
    if (MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, 4096) <= 0) return nullptr;
    return _wfopen(wide, L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// The recording read whole; false with `problem` if it cannot be.
bool read_file(const std::string& path, std::string& text, std::string& problem)
{
    std::FILE* file = open_recording(path);
    if (!file) {
        problem = path + ": cannot be read (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return true;
}

void load()
{
    const fictif::kit::Settings& settings = fictif::kit::settings();
    const std::string file(settings.text("replay", "file"));
    looping = settings.flag("replay", "loop");
    speed = settings.number("replay", "speed");
    std::string problem, text;
    if (file.empty()) {
        problem = std::string(settings.file_name()) + ": name the recording to play: [replay] file = session.csv";
    } else if (read_file(file, text, problem) && !read_recording(text, file, recording, problem)) {
        // A parser may fail after adding samples; emptying the recording drops them, and its title
        // and counts with them.
        recording = Recording{};
    }
    fictif::kit::ChannelDescription description;
    description.title = !recording.title.empty() ? recording.title : "Relecture";
    description.detail = !recording.detail.empty() ? recording.detail : "relecture de " + file;
    if (!problem.empty()) {
        recording = Recording{};
        description.detail += " [" + problem + "]";
    }
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto& names = description.names[static_cast<std::size_t>(kind)];
        for (int channel = 0; channel < recording.counts[static_cast<std::size_t>(kind)]; ++channel) {
            const auto& given = recording.names[static_cast<std::size_t>(kind)];
            const bool named = static_cast<std::size_t>(channel) < given.size() && !given[static_cast<std::size_t>(channel)].empty();
            // One name is pushed per channel, since the position in the list is the channel
            // number; an unnamed analog input 3 becomes "analog_input.3".
            names.push_back(named ? given[static_cast<std::size_t>(channel)]
                                  : std::string(kKindWords[kind]) + "." + std::to_string(channel));
        }
    }
    registry.publish(description);
    if (!problem.empty()) fictif::kit::trace_event("replay: " + problem);
}

// The replay's time now, in the recording's seconds.
double now()
{
    double t = fictif_seconds_of_ticks(fictif::kit::monotonic_ticks() - start_ticks) * speed;
    // With an end of 10 and a period of 10.5, 10.2 still holds the last sample and 10.7 wraps to
    // about 0.2. Without a loop, time runs on past the end and sample_at keeps giving the last
    // sample.
    if (looping && recording.period > 0 && t > recording.end) t = std::fmod(t, recording.period);
    return t;
}

std::optional<double> at_now(Reading reading, int channel)
{
    const std::vector<Sample>* samples = recording.timeline(reading, channel);
    if (!samples) return std::nullopt;
    // The sample's value may itself be nothing, a recorded failure, which is replayed as no
    // answer.
    return sample_at(*samples, now()).value;
}

// Half away from zero; nothing for a value with no int.
std::optional<int> rounded(std::optional<double> value)
{
    // The negated comparison turns NaN away too. The bound is half past the largest int:
    // 2147483647.4 still rounds to it, 2147483647.5 gives nothing.
    if (!value || !(std::fabs(*value) < 2147483647.5)) return std::nullopt;
    return static_cast<int>(std::lround(*value));
}

// What the host wrote to each output and relay since the driver loaded.
constinit fictif::kit::Lock outputs_lock;
std::array<double, fictif::kit::kMostChannelsPerKind> written_output{};
// A flag apart from the value, as 0 is also something the host can write. These arrays are indexed
// unchecked: the channel must be from 0 to below kMostChannelsPerKind.
std::array<bool, fictif::kit::kMostChannelsPerKind> output_written{};
std::array<int, fictif::kit::kMostChannelsPerKind> written_relay{};
std::array<bool, fictif::kit::kMostChannelsPerKind> relay_written{};

}  // namespace

const fictif::kit::Channels& channels()
{
    if (!loaded.load(std::memory_order_acquire)) [[unlikely]] {
        const fictif::kit::LockGuard hold(load_lock);
        // Tested again under the lock, so that a thread which waited for another's load does not
        // load a second time.
        if (!loaded.load(std::memory_order_relaxed)) {
            load();
            loaded.store(true, std::memory_order_release);
        }
    }
    // Time runs from the first call, whichever it is.
    if (!started.load(std::memory_order_acquire)) [[unlikely]] {
        const fictif::kit::LockGuard hold(load_lock);
        if (!started.load(std::memory_order_relaxed)) {
            // Taken after loading, so the time spent reading the file is not replayed time, and
            // before the flag that lets others use it.
            start_ticks = fictif::kit::monotonic_ticks();
            started.store(true, std::memory_order_release);
        }
    }
    return registry.current();
}

std::optional<double> read_analog_input(int channel)
{
    // The choice rests on the timeline, not on the value: a failure recorded for ead is not
    // replaced by an ea answer.
    if (recording.timeline(ead, channel)) return at_now(ead, channel);
    return at_now(ea, channel);
}

std::optional<int> read_analog_input_count(int channel)
{
    if (recording.timeline(ea, channel)) return rounded(at_now(ea, channel));
    return rounded(at_now(ead, channel));
}

std::optional<int> read_binary_input(int channel)
{
    const auto value = at_now(eb, channel);
    if (!value) return std::nullopt;
    return *value != 0 ? 1 : 0;
}

double write_analog_output(int channel, double value)
{
    const fictif::kit::LockGuard hold(outputs_lock);
    written_output[static_cast<std::size_t>(channel)] = value;
    output_written[static_cast<std::size_t>(channel)] = true;
    return value;
}

std::optional<double> read_analog_output(int channel)
{
    {
        const fictif::kit::LockGuard hold(outputs_lock);
        // The lock covers the arrays alone and is released before the recording is searched.
        if (output_written[static_cast<std::size_t>(channel)]) return written_output[static_cast<std::size_t>(channel)];
    }
    if (recording.timeline(rsad, channel)) return at_now(rsad, channel);
    if (recording.timeline(rsa, channel)) return at_now(rsa, channel);
    // Reached when neither reading was recorded; a recorded failure has returned nothing above.
    return 0.0;
}

std::optional<int> read_analog_output_count(int channel)
{
    {
        const fictif::kit::LockGuard hold(outputs_lock);
        // The int and double operations share one written value: after a write of 2.5, this gives
        // 3.
        if (output_written[static_cast<std::size_t>(channel)]) return rounded(written_output[static_cast<std::size_t>(channel)]);
    }
    if (recording.timeline(rsa, channel)) return rounded(at_now(rsa, channel));
    if (recording.timeline(rsad, channel)) return rounded(at_now(rsad, channel));
    return 0;
}

int write_relay(int channel, int value)
{
    const fictif::kit::LockGuard hold(outputs_lock);
    // Kept as 0 or 1 but returned as given: writing 5 answers 5 and reads back 1.
    written_relay[static_cast<std::size_t>(channel)] = value != 0 ? 1 : 0;
    relay_written[static_cast<std::size_t>(channel)] = true;
    return value;
}

std::optional<int> read_relay(int channel)
{
    {
        const fictif::kit::LockGuard hold(outputs_lock);
        if (relay_written[static_cast<std::size_t>(channel)]) return written_relay[static_cast<std::size_t>(channel)];
    }
    // Tested apart from the value, to tell a relay never read back, which gives 0, from a recorded
    // failure, which gives nothing.
    if (!recording.timeline(rsb, channel)) return 0;
    const auto value = at_now(rsb, channel);
    if (!value) return std::nullopt;
    return *value != 0 ? 1 : 0;
}

}  // namespace replay
