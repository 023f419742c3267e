// What a Modbus module's settings file says of it: how to reach it, and
// where each channel of the host is among its registers and bits.
//
//   [device]                 title, detail, transport (tcp | rtu), host,
//                            port, serial, baud, parity, data_bits,
//                            stop_bits, unit, timeout_ms, hold_off_ms
//   [analog_input.N]         name, table (input | holding), address, type,
//                            word_order, scale, offset
//   [analog_output.N]        name, address, type, word_order, scale, offset
//                            (a holding register)
//   [binary_input.N]         name, table (discrete | coil), address
//   [relay.N]                name, address (a coil)
//
// N counts from 0 without gaps. A channel's raw value becomes the host's
// as raw x scale + offset, or, given `raw_range = 0, 27648` and
// `range = 0, 10`, by the line through those two points: both or neither
// of those, and not with scale or offset.
//
// The kit's settings reader has checked each value against its key below
// (its type, its bounds, its words) and gives the defaults for what the
// file leaves out, in each channel's section too. This reading adds what
// the values mean together: gaps between channels, a two-register value's
// last address, a unit id the protocol lacks, a serial link without a
// port, a scaling given twice. It is pure: the settings come in, the
// configuration and its problems ("bench3.ini:12: address: missing in
// [analog_input.0]") come out.
#ifndef FICTIF_DEVICES_MODBUS_MODULE_CONFIG_H
#define FICTIF_DEVICES_MODBUS_MODULE_CONFIG_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "register_codec.h"
#include "runtime_channels.h"
#include "settings.h"

namespace modbus_device {

// Every key the file may hold, with its type, default, bounds or words.
using fictif::kit::SettingKey;
using fictif::kit::SettingType;
using fictif::kit::word_key;
inline constexpr auto kModuleKeys = std::to_array<SettingKey>({
    {"device", "title", SettingType::text, "Module Modbus"},
    {"device", "detail", SettingType::text, ""},
    word_key("device", "transport", "tcp|rtu", "tcp"),
    {"device", "host", SettingType::text, "127.0.0.1"},
    {"device", "port", SettingType::integer, "502", "1", "65535"},
    {"device", "serial", SettingType::text, ""},
    {"device", "baud", SettingType::integer, "9600", "50", "4000000"},
    word_key("device", "parity", "none|even|odd", "none"),
    {"device", "data_bits", SettingType::integer, "8", "5", "8"},
    {"device", "stop_bits", SettingType::integer, "1", "1", "2"},
    // The protocol's unit ids: 1 to 247, 0 to broadcast, 255 for "the
    // gateway itself" over TCP (248 to 254 are refused by the reading).
    {"device", "unit", SettingType::integer, "1", "0", "255"},
    {"device", "timeout_ms", SettingType::integer, "200", "1", "60000"},
    {"device", "hold_off_ms", SettingType::integer, "1000", "0", "3600000"},
    {"analog_input.*", "name", SettingType::text, ""},
    word_key("analog_input.*", "table", "input|holding", "input"),
    {"analog_input.*", "address", SettingType::integer, "", "0", "65535"},
    word_key("analog_input.*", "type", "int16|uint16|int32|uint32|float32", "int16"),
    word_key("analog_input.*", "word_order", "big|little", "big"),
    {"analog_input.*", "scale", SettingType::number, "1"},
    {"analog_input.*", "offset", SettingType::number, "0"},
    {"analog_input.*", "raw_range", SettingType::text, ""},
    {"analog_input.*", "range", SettingType::text, ""},
    {"analog_output.*", "name", SettingType::text, ""},
    {"analog_output.*", "address", SettingType::integer, "", "0", "65535"},
    word_key("analog_output.*", "type", "int16|uint16|int32|uint32|float32", "int16"),
    word_key("analog_output.*", "word_order", "big|little", "big"),
    {"analog_output.*", "scale", SettingType::number, "1"},
    {"analog_output.*", "offset", SettingType::number, "0"},
    {"analog_output.*", "raw_range", SettingType::text, ""},
    {"analog_output.*", "range", SettingType::text, ""},
    word_key("binary_input.*", "table", "discrete|coil", "discrete"),
    {"binary_input.*", "name", SettingType::text, ""},
    {"binary_input.*", "address", SettingType::integer, "", "0", "65535"},
    {"relay.*", "name", SettingType::text, ""},
    {"relay.*", "address", SettingType::integer, "", "0", "65535"},
});

using fictif::kit::Kind;
using fictif::kit::kKindCount;

// Where a channel lives: the protocol's four tables.
enum class Table : unsigned char { coil, discrete, input, holding };

// The values read; what the file leaves out is kModuleKeys' default.
struct Channel {
    std::string name;  // UTF-8, as the file gives it; the section's name if none
    Table table = Table::holding;
    std::uint16_t address = 0;  // the protocol's, from 0
    ValueType type = ValueType::int16;
    WordOrder order = WordOrder::big;
    Scaling scaling;
};

struct Link {
    enum class Transport : unsigned char { tcp, rtu } transport = Transport::tcp;
    std::string host;
    int port = 0;
    std::string serial;
    int baud = 0;
    char parity = 'N';  // N, E or O, as libmodbus takes it
    int data_bits = 0;
    int stop_bits = 0;
    int unit = 0;
    int timeout_ms = 0;
    int hold_off_ms = 0;
};

struct ModuleConfig {
    std::string title;
    std::string detail;
    Link link;
    std::array<std::vector<Channel>, kKindCount> channels;
    // Each a "file:line: key: what" text. With problems, the channels are
    // those the file describes up to the first gap, for the host to show,
    // and none of them is read or written.
    std::vector<std::string> problems;

    std::vector<Channel>& of(Kind kind) { return channels[static_cast<std::size_t>(kind)]; }
    const std::vector<Channel>& of(Kind kind) const { return channels[static_cast<std::size_t>(kind)]; }
};

ModuleConfig read_module_config(const fictif::kit::Settings& settings);

}  // namespace modbus_device

#endif
