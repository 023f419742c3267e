// The Modbus device's operations: each channel's call, answered through the module link.
#include "module_device.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver_file.h"
#include "lock.h"
#include "module_config.h"
#include "module_link.h"
#include "register_codec.h"
#include "settings.h"

namespace modbus_device {
namespace {

using fictif::kit::no_answer;

constinit fictif::kit::Lock device_lock;
fictif::kit::ChannelRegistry registry;
// The settings' generation the channels were described from; 0 before the
// first call.
std::atomic<unsigned> described{0};
// Made at the first call and again when changed settings are good, under
// the lock, and kept until the driver is unloaded or the next good ones:
// the link reads its settings.
std::unique_ptr<ModuleConfig> config;
std::atomic<bool> usable{false};  // a file without problems
ModuleLink link;

// The description of `module`, with `problems` after its detail.
fictif::kit::ChannelDescription description(const ModuleConfig& module, const std::string& problems)
{
    fictif::kit::ChannelDescription d;
    d.title = module.title;
    d.detail = module.detail;
    if (!problems.empty()) d.detail.append(d.detail.empty() ? "[" : " [").append(problems).append("]");
    for (std::size_t k = 0; k < kKindCount; ++k)
        for (const Channel& c : module.channels[k]) d.names[k].push_back(c.name);
    return d;
}

// The module the settings file describes, published as the channels; a
// missing file is a problem, as a module has no channels unless a file
// describes them. Changed settings whose meaning is wrong are refused
// whole while the module in force is good: it stays, and the detail
// names the new file's problems.
void describe()
{
    const fictif::kit::Settings& settings = fictif::kit::settings();
    auto read = std::make_unique<ModuleConfig>(read_module_config(settings));

    // The settings reader's problems (unknown keys, values not of their
    // type) follow the detail by the kit's doing; this device's own (what
    // the values mean, a missing file) are added here.
    std::string problems;
    errno = 0;
    if (std::FILE* file = fictif::kit::open_beside_driver(".ini", "rb")) {
        std::fclose(file);
    } else if (errno == ENOENT) {
        problems = settings.file_name();
        problems += ": not found beside the driver";
    }
    for (const std::string& p : read->problems) problems.append(problems.empty() ? "" : "; ").append(p);
    const bool good = problems.empty() && !*settings.problems();

    if (!good && config && usable.load(std::memory_order_relaxed)) {
        registry.publish(description(*config, problems + "; not applied: the last good settings stay"));
        return;
    }
    registry.publish(description(*read, problems));
    // The link goes to the new settings: the next request connects anew.
    link.configure(read->link);
    config = std::move(read);
    usable.store(good, std::memory_order_release);
}

// The channel of `kind`, or none when the description changed since the
// kit tested the channel against it.
const Channel* channel_of(Kind kind, int channel)
{
    const std::vector<Channel>& channels = config->of(kind);
    if (static_cast<std::size_t>(channel) >= channels.size()) return nullptr;
    return &channels[static_cast<std::size_t>(channel)];
}

// Whether a request may be made now: the file is good and the link is not
// held off. Asked before the lock, so that a call during a hold-off costs
// no wait behind another caller's timeout.
bool may_ask() { return usable.load(std::memory_order_acquire) && !link.held_off(); }

// The raw value of an analog channel, read from the module.
Answer<double> read_raw(const Channel& c)
{
    Registers registers{};
    if (!link.read_registers(c.table, c.address, register_count(c.type), registers.data()).ok()) return no_answer;
    return decode(registers, c.type, c.order);
}

// Writes `raw`, and answers the raw value the registers now hold: a
// float32 keeps 24 bits, so 16777217 is stored, and answered, as 16777216.
Answer<double> write_raw(const Channel& c, double raw)
{
    const auto registers = encode(raw, c.type, c.order);
    if (!registers) return no_answer;
    if (!link.write_registers(c.address, register_count(c.type), registers->data()).ok()) return no_answer;
    return decode(*registers, c.type, c.order);
}

Answer<int> read_bit(Table table, int address)
{
    bool on = false;
    if (!link.read_bit(table, address, on).ok()) return no_answer;
    return on ? 1 : 0;
}

Answer<int> int_answer(const Answer<double>& raw)
{
    if (!raw) return no_answer;
    return int_of(*raw);
}

Answer<double> scaled_answer(const Answer<double>& raw, const Channel& c)
{
    if (!raw) return no_answer;
    return scaled(*raw, c.scaling);
}

// What every operation does: `operation` on the channel of `kind`, under
// the lock, when a request may be made now.
template <class T, class Operation>
Answer<T> on_channel(Kind kind, int channel, Operation operation)
{
    if (!may_ask()) return no_answer;
    const fictif::kit::LockGuard hold(device_lock);
    const Channel* c = channel_of(kind, channel);
    if (!c || !usable.load(std::memory_order_relaxed)) return no_answer;
    return operation(*c);
}

}  // namespace

const fictif::kit::Channels& channels()
{
    // The kit has looked at the file at the start of this call: a changed
    // one it applied is described again here.
    const unsigned generation = fictif::kit::settings_generation();
    if (described.load(std::memory_order_acquire) != generation) [[unlikely]] {
        const fictif::kit::LockGuard hold(device_lock);
        if (described.load(std::memory_order_relaxed) != generation) {
            describe();
            described.store(generation, std::memory_order_release);
        }
    }
    return registry.current();
}

Answer<int> ea(int channel)
{
    return on_channel<int>(Kind::analog_input, channel,
                           [](const Channel& c) { return int_answer(read_raw(c)); });
}

Answer<double> ead(int channel)
{
    return on_channel<double>(Kind::analog_input, channel,
                              [](const Channel& c) { return scaled_answer(read_raw(c), c); });
}

Answer<int> sa(int channel, int value)
{
    return on_channel<int>(Kind::analog_output, channel,
                           [value](const Channel& c) { return int_answer(write_raw(c, value)); });
}

Answer<double> sad(int channel, double value)
{
    return on_channel<double>(Kind::analog_output, channel, [value](const Channel& c) -> Answer<double> {
        const auto raw = raw_of(value, c.scaling, c.type);
        if (!raw) return no_answer;
        // The value stored: what the module holds now, as a read-back gives it.
        return scaled_answer(write_raw(c, *raw), c);
    });
}

Answer<int> rsa(int channel)
{
    return on_channel<int>(Kind::analog_output, channel,
                           [](const Channel& c) { return int_answer(read_raw(c)); });
}

Answer<double> rsad(int channel)
{
    return on_channel<double>(Kind::analog_output, channel,
                              [](const Channel& c) { return scaled_answer(read_raw(c), c); });
}

Answer<int> eb(int channel)
{
    return on_channel<int>(Kind::binary_input, channel,
                           [](const Channel& c) { return read_bit(c.table, c.address); });
}

Answer<int> sb(int channel, int value)
{
    return on_channel<int>(Kind::relay, channel, [value](const Channel& c) -> Answer<int> {
        if (!link.write_bit(c.address, value != 0).ok()) return no_answer;
        return value;
    });
}

Answer<int> rsb(int channel)
{
    return on_channel<int>(Kind::relay, channel,
                           [](const Channel& c) { return read_bit(Table::coil, c.address); });
}

}  // namespace modbus_device
