// The instrument's operations: each a command of the settings file, sent
// through the link, its answer read as a number or a word.
#include "instrument_device.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_file.h"
#include "instrument_config.h"
#include "link.h"
#include "lock.h"
#include "settings.h"
#include "trace.h"
#include "trace_text.h"

namespace scpi_device {
namespace {

using fictif::kit::AnswerLine;
using fictif::kit::Command;
using fictif::kit::no_answer;

constinit fictif::kit::Lock device_lock;
fictif::kit::ChannelRegistry registry;
std::atomic<bool> described{false};
// Made at the first call, under the lock, and kept until the driver is
// unloaded.
std::unique_ptr<InstrumentConfig> config;
bool usable = false;  // a file without problems
constinit fictif::kit::Link link{"device"};
// What an output or relay without a `read` was last set to; NaN, -1: not
// set yet.
std::vector<double> outputs_set;
std::vector<int> relays_set;

// The instrument the settings file describes, published as the channels; a
// missing file is a problem, as an instrument has no channels unless a file
// describes them.
void describe()
{
    const fictif::kit::Settings& settings = fictif::kit::settings();
    config = std::make_unique<InstrumentConfig>(read_instrument_config(settings));
    std::string problems;
    errno = 0;
    if (std::FILE* file = fictif::kit::open_beside_driver(".ini", "rb")) {
        std::fclose(file);
    } else if (errno == ENOENT) {
        problems = settings.file_name();
        problems += ": not found beside the driver";
    }
    for (const std::string& p : config->problems) problems.append(problems.empty() ? "" : "; ").append(p);
    usable = problems.empty() && !*settings.problems();

    fictif::kit::ChannelDescription description;
    description.title = config->title;
    description.detail = config->detail;
    if (!problems.empty()) description.detail.append(description.detail.empty() ? "[" : " [").append(problems).append("]");
    for (std::size_t k = 0; k < kKinds; ++k)
        for (const Channel& c : config->channels[k]) description.names[k].push_back(c.name);
    registry.publish(description);
    outputs_set.assign(config->of(ChannelKind::analog_output).size(), NAN);
    relays_set.assign(config->of(ChannelKind::relay).size(), -1);
    link.configure(config->link);
}

const Channel& channel_of(ChannelKind kind, int channel)
{
    // The kit calls an operation only for a channel below its kind's count.
    return config->of(kind)[static_cast<std::size_t>(channel)];
}

// Whether a command may be sent now: the file is good and the link is not
// holding off. Asked before the lock, so that a call during a hold-off
// costs no wait behind another caller's timeout.
bool may_ask() { return usable && !link.holding_off(); }

// The answer to `command` as a number, or no answer; an answer that is none
// is refused (a failure, in the trace and the detail).
Answer<double> number(const Command& command)
{
    const auto answer = link.ask(command);
    if (!answer) return no_answer;
    double value = 0;
    if (!fictif::kit::read_scpi_number(answer->text(), value)) {
        link.refuse(command, *answer);
        return no_answer;
    }
    return value;
}

// The answer to `command` as 1 (one of `on`) or 0 (one of `off`).
Answer<int> state(const Command& command, const Channel& c)
{
    const auto answer = link.ask(command);
    if (!answer) return no_answer;
    if (fictif::kit::answer_is_one_of(answer->text(), c.on)) return 1;
    if (fictif::kit::answer_is_one_of(answer->text(), c.off)) return 0;
    link.refuse(command, *answer);
    return no_answer;
}

// Sends a set; with `answer` words, the instrument's answer must be one of
// them. An answer that is not (an error message) gives no answer, without
// holding off: the instrument answers, and said no.
bool set(const Command& command, const Channel& c)
{
    if (c.answer.empty()) return link.send(command);
    const auto answer = link.ask(command);
    if (!answer) return false;
    if (fictif::kit::answer_is_one_of(answer->text(), c.answer)) return true;
    if (fictif::kit::trace_on()) {
        char text[200];
        fictif::kit::LineText out{text, sizeof text};
        out.put("set '");
        fictif::kit::put_escaped_bytes(out, command.text().substr(0, 60));
        out.put("' answered '");
        fictif::kit::put_escaped_bytes(out, answer->text().substr(0, 60));
        out.put("', not ");
        out.put(std::string_view(c.answer).substr(0, 40));
        fictif::kit::trace_event(std::string_view(text, out.size));
    }
    return false;
}

// A double as an int of `resolution` steps, rounded to nearest; no answer
// if it is no int.
Answer<int> steps_of(const Answer<double>& value, double resolution)
{
    if (!value) return no_answer;
    const double steps = std::nearbyint(*value / resolution);
    if (!(steps >= -2147483647.0 && steps <= 2147483647.0)) return no_answer;
    return static_cast<int>(steps);
}

Answer<double> scaled(const Answer<double>& raw, const Channel& c)
{
    if (!raw) return no_answer;
    return *raw * c.scale + c.offset;
}

Answer<double> read_input(int channel)
{
    const Channel& c = channel_of(ChannelKind::analog_input, channel);
    return scaled(number(Command(c.read, channel)), c);
}

Answer<double> read_output(int channel)
{
    const Channel& c = channel_of(ChannelKind::analog_output, channel);
    if (!c.read.empty()) return number(Command(c.read, channel));
    const double stored = outputs_set[static_cast<std::size_t>(channel)];
    if (std::isnan(stored)) return no_answer;
    return stored;
}

Answer<double> set_output(int channel, double value)
{
    const Channel& c = channel_of(ChannelKind::analog_output, channel);
    if (!(value >= c.min && value <= c.max)) return no_answer;
    if (!set(Command(c.set, channel, value), c)) return no_answer;
    if (c.read.empty()) {
        outputs_set[static_cast<std::size_t>(channel)] = value;
        return value;
    }
    // What the instrument holds now: a refused write answers the old value.
    return number(Command(c.read, channel));
}

Answer<int> read_relay(int channel)
{
    const Channel& c = channel_of(ChannelKind::relay, channel);
    if (!c.read.empty()) return state(Command(c.read, channel), c);
    const int stored = relays_set[static_cast<std::size_t>(channel)];
    if (stored < 0) return no_answer;
    return stored;
}

}  // namespace

const fictif::kit::Channels& channels()
{
    if (!described.load(std::memory_order_acquire)) {
        const fictif::kit::LockGuard hold(device_lock);
        if (!described.load(std::memory_order_relaxed)) {
            describe();
            described.store(true, std::memory_order_release);
        }
    }
    return registry.current();
}

void on_unload() { link.close(); }

Answer<int> ea(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    const Channel& c = channel_of(ChannelKind::analog_input, channel);
    if (c.read_raw.empty()) return steps_of(read_input(channel), c.resolution);
    return steps_of(number(Command(c.read_raw, channel)), 1.0);
}

Answer<double> ead(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    return read_input(channel);
}

Answer<int> sa(int channel, int value)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    const Channel& c = channel_of(ChannelKind::analog_output, channel);
    return steps_of(set_output(channel, value * c.resolution), c.resolution);
}

Answer<double> sad(int channel, double value)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    return set_output(channel, value);
}

Answer<int> rsa(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    return steps_of(read_output(channel), channel_of(ChannelKind::analog_output, channel).resolution);
}

Answer<double> rsad(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    return read_output(channel);
}

Answer<int> eb(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    const Channel& c = channel_of(ChannelKind::binary_input, channel);
    return state(Command(c.read, channel), c);
}

Answer<int> sb(int channel, int value)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    const Channel& c = channel_of(ChannelKind::relay, channel);
    const bool on = value != 0;
    if (!set(Command(c.set, channel, 0.0, fictif::kit::first_word(on ? c.on : c.off)), c)) return no_answer;
    if (c.read.empty()) {
        relays_set[static_cast<std::size_t>(channel)] = on ? 1 : 0;
        return value;
    }
    // The value asked when the relay is as asked; else the state it holds.
    const auto held = state(Command(c.read, channel), c);
    if (!held) return no_answer;
    return *held == (on ? 1 : 0) ? value : *held;
}

Answer<int> rsb(int channel)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    return read_relay(channel);
}

}  // namespace scpi_device
