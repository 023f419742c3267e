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
// N counts from 0 without gaps. The entries come from the kit's settings
// reader, which has refused unknown sections and keys, and values that are
// not of their key's type; this reading checks what the values mean
// (types, tables, ranges, gaps). It is pure: the entries come in, the
// configuration and its problems ("bench3.ini:12: type: unknown type
// 'float64'") come out.
#ifndef FICTIF_DEVICES_MODBUS_MODULE_CONFIG_H
#define FICTIF_DEVICES_MODBUS_MODULE_CONFIG_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "register_codec.h"
#include "setting_keys.h"

namespace modbus_device {

// Every key the file may hold, with its type and default: the settings
// reader refuses the others, and this reading starts from the defaults.
using fictif::kit::SettingKey;
using fictif::kit::SettingType;
inline constexpr auto kModuleKeys = std::to_array<SettingKey>({
    {"device", "title", SettingType::text, "Module Modbus"},
    {"device", "detail", SettingType::text, ""},
    {"device", "transport", SettingType::text, "tcp"},
    {"device", "host", SettingType::text, "127.0.0.1"},
    {"device", "port", SettingType::integer, "502"},
    {"device", "serial", SettingType::text, ""},
    {"device", "baud", SettingType::integer, "9600"},
    {"device", "parity", SettingType::text, "none"},
    {"device", "data_bits", SettingType::integer, "8"},
    {"device", "stop_bits", SettingType::integer, "1"},
    {"device", "unit", SettingType::integer, "1"},
    {"device", "timeout_ms", SettingType::integer, "200"},
    {"device", "hold_off_ms", SettingType::integer, "1000"},
    {"analog_input.*", "name", SettingType::text, ""},
    {"analog_input.*", "table", SettingType::text, "input"},
    {"analog_input.*", "address", SettingType::integer, ""},
    {"analog_input.*", "type", SettingType::text, "int16"},
    {"analog_input.*", "word_order", SettingType::text, "big"},
    {"analog_input.*", "scale", SettingType::number, "1"},
    {"analog_input.*", "offset", SettingType::number, "0"},
    {"analog_output.*", "name", SettingType::text, ""},
    {"analog_output.*", "address", SettingType::integer, ""},
    {"analog_output.*", "type", SettingType::text, "int16"},
    {"analog_output.*", "word_order", SettingType::text, "big"},
    {"analog_output.*", "scale", SettingType::number, "1"},
    {"analog_output.*", "offset", SettingType::number, "0"},
    {"binary_input.*", "name", SettingType::text, ""},
    {"binary_input.*", "table", SettingType::text, "discrete"},
    {"binary_input.*", "address", SettingType::integer, ""},
    {"relay.*", "name", SettingType::text, ""},
    {"relay.*", "address", SettingType::integer, ""},
});

// One `key = value` line of the file, in the file's order.
struct SettingLine {
    std::string_view section;
    std::string_view key;
    std::string_view value;
    int line;
};

// The host's kinds of channel, in the order of the interface's names.
enum class ChannelKind : unsigned char { analog_input, analog_output, binary_input, relay };
inline constexpr int kChannelKinds = 4;
inline constexpr int kMostChannels = 256;  // of one kind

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
    std::array<std::vector<Channel>, kChannelKinds> channels;
    // Each a "file:line: key: what" text. With problems, the channels are
    // those the file describes up to the first gap, for the host to show,
    // and none of them is read or written.
    std::vector<std::string> problems;

    std::vector<Channel>& of(ChannelKind kind) { return channels[static_cast<std::size_t>(kind)]; }
    const std::vector<Channel>& of(ChannelKind kind) const { return channels[static_cast<std::size_t>(kind)]; }
};

ModuleConfig read_module_config(std::span<const SettingLine> lines, std::string_view file_name);

}  // namespace modbus_device

#endif
