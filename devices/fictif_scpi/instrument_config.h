// What a text-protocol instrument's settings file says of it: how to reach
// it, and the commands that read and set each channel of the host.
//
//   [device]             title, detail, transport (tcp | serial), host, port,
//                        serial, baud, connect_timeout_ms, timeout_ms,
//                        first_answer_ms, hold_off_ms,
//                        commands_per_connection, terminator, trace
//   [analog_input.N]     name, read, scale, offset, read_raw, resolution
//   [analog_output.N]    name, set, read, answer, min, max, resolution
//   [binary_input.N]     name, read, on, off
//   [relay.N]            name, set, read, on, off, answer
//
// N counts from 0 without gaps. The kit's settings reader has refused
// unknown sections and keys, and values not of their type or range; this
// reading checks what the values mean (a command missing, a gap, min above
// max). It is pure: the settings come in, the configuration and its
// problems ("bench.ini:12: read: missing in [analog_input.1]") come out.
#ifndef FICTIF_DEVICES_FICTIF_SCPI_INSTRUMENT_CONFIG_H
#define FICTIF_DEVICES_FICTIF_SCPI_INSTRUMENT_CONFIG_H

#include <array>
#include <string>
#include <vector>

#include "link.h"
#include "most_channels.h"
#include "setting_keys.h"
#include "settings.h"

namespace scpi_device {

// Every key the file may hold, with its type, default and range: the
// settings reader refuses the others, and the reading starts from these.
using fictif::kit::SettingKey;
using fictif::kit::SettingType;
inline constexpr auto kInstrumentKeys = std::to_array<SettingKey>({
    {"device", "title", SettingType::text, "Instrument SCPI"},
    {"device", "detail", SettingType::text, ""},
    {"device", "transport", SettingType::text, "tcp"},
    {"device", "host", SettingType::text, "127.0.0.1"},
    {"device", "port", SettingType::integer, "5025", "1", "65535"},
    {"device", "serial", SettingType::text, ""},
    {"device", "baud", SettingType::integer, "9600", "50", "4000000"},
    {"device", "connect_timeout_ms", SettingType::integer, "200", "1", "60000"},
    {"device", "timeout_ms", SettingType::integer, "300", "1", "60000"},
    {"device", "first_answer_ms", SettingType::integer, "1000", "0", "60000"},
    {"device", "hold_off_ms", SettingType::integer, "1000", "0", "3600000"},
    {"device", "commands_per_connection", SettingType::integer, "0", "0", "1000000"},
    {"device", "terminator", SettingType::text, "\\n"},
    {"device", "trace", SettingType::flag, "off"},
    {"analog_input.*", "name", SettingType::text, ""},
    {"analog_input.*", "read", SettingType::text, ""},
    {"analog_input.*", "scale", SettingType::number, "1"},
    {"analog_input.*", "offset", SettingType::number, "0"},
    {"analog_input.*", "read_raw", SettingType::text, ""},
    {"analog_input.*", "resolution", SettingType::number, "0.001"},
    {"analog_output.*", "name", SettingType::text, ""},
    {"analog_output.*", "set", SettingType::text, ""},
    {"analog_output.*", "read", SettingType::text, ""},
    {"analog_output.*", "answer", SettingType::text, "none"},
    {"analog_output.*", "min", SettingType::number, "-10"},
    {"analog_output.*", "max", SettingType::number, "10"},
    {"analog_output.*", "resolution", SettingType::number, "0.001"},
    {"binary_input.*", "name", SettingType::text, ""},
    {"binary_input.*", "read", SettingType::text, ""},
    {"binary_input.*", "on", SettingType::text, "1, ON, HIGH"},
    {"binary_input.*", "off", SettingType::text, "0, OFF, LOW"},
    {"relay.*", "name", SettingType::text, ""},
    {"relay.*", "set", SettingType::text, ""},
    {"relay.*", "read", SettingType::text, ""},
    {"relay.*", "on", SettingType::text, "ON"},
    {"relay.*", "off", SettingType::text, "OFF"},
    {"relay.*", "answer", SettingType::text, "none"},
});

// The host's kinds of channel, in the order of the interface's names.
inline constexpr int kKinds = 4;
enum class ChannelKind : unsigned char { analog_input, analog_output, binary_input, relay };

// One channel's commands and values; what the file leaves out is
// kInstrumentKeys' default. A command is a pattern of fictif::kit::Command.
struct Channel {
    std::string name;  // UTF-8, as the file gives it; the section's name if none
    std::string read;
    std::string set;
    std::string read_raw;
    std::string answer;  // the words a set is answered with; empty: none
    std::string on, off;
    double scale = 1, offset = 0, resolution = 0.001;
    double min = -10, max = 10;
};

struct InstrumentConfig {
    std::string title;
    std::string detail;
    fictif::kit::LinkOptions link;
    std::array<std::vector<Channel>, kKinds> channels;
    // Each a "file:line: key: what" text. With problems, the channels are
    // those the file describes up to the first gap, for the host to show,
    // and none of them is read or written.
    std::vector<std::string> problems;

    std::vector<Channel>& of(ChannelKind kind) { return channels[static_cast<std::size_t>(kind)]; }
    const std::vector<Channel>& of(ChannelKind kind) const { return channels[static_cast<std::size_t>(kind)]; }
};

InstrumentConfig read_instrument_config(const fictif::kit::Settings& settings);

}  // namespace scpi_device

#endif
