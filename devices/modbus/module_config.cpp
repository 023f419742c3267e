// Reads a Modbus module's settings file into a ModuleConfig, with a fault for each line it refuses.
#include "module_config.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "fast_float.h"

namespace modbus_device {
namespace {

constexpr std::string_view kKindSections[kChannelKinds] = {"analog_input", "analog_output", "binary_input", "relay"};

std::optional<long long> integer_of(std::string_view text)
{
    long long value = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') ++first;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || first == end) return std::nullopt;
    return value;
}

// A decimal number, read as the kit reads numbers: whatever the locale.
std::optional<double> number_of(std::string_view text)
{
    double value = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') ++first;
    const auto [end, error] = fast_float::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || first == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A word of a closed set (a type, a table, a parity) as a technician may
// write it, "FLOAT32" or "Big": in lower case.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A section's kind and channel number, for "relay.3"; nothing for
// "device" or a name that is neither.
struct ChannelSection {
    ChannelKind kind;
    int number;
};
enum class SectionFault { none, unknown, bad_number };
SectionFault channel_section(std::string_view section, ChannelSection& out)
{
    for (int k = 0; k < kChannelKinds; ++k) {
        const std::string_view stem = kKindSections[k];
        if (section.size() <= stem.size() || section.substr(0, stem.size()) != stem || section[stem.size()] != '.')
            continue;
        const std::string_view digits = section.substr(stem.size() + 1);
        // Decimal, from 0, without a leading zero: "analog_input.01" would
        // be a second name for channel 1.
        const bool plain = !digits.empty() && digits.size() <= 3 && (digits.size() == 1 || digits[0] != '0') &&
                           digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (!plain) return SectionFault::bad_number;
        const int number = static_cast<int>(*integer_of(digits));
        if (number >= kMostChannels) return SectionFault::bad_number;
        out = {static_cast<ChannelKind>(k), number};
        return SectionFault::none;
    }
    return SectionFault::unknown;
}

class Reader {
    // A channel as its section is read.
    struct Pending {
        bool seen = false;
        std::string section;
        int first_line = 0;
        int address_line = 0;  // 0: no address given
        bool address_read = false;
        Channel channel;
    };

public:
    Reader(ModuleConfig& config, std::string_view file_name) : config_(config), file_name_(file_name) {}

    // "file:line: where: " and the parts of what is wrong.
    template <class... Parts>
    void problem(int line, std::string_view where, const Parts&... what)
    {
        std::string text(file_name_);
        text.append(":").append(std::to_string(line)).append(": ");
        if (!where.empty()) text.append(where).append(": ");
        (text.append(std::string_view(what)), ...);
        config_.problems.push_back(std::move(text));
    }

    std::optional<long long> integer(const SettingLine& l, long long low, long long high)
    {
        const auto value = integer_of(l.value);
        if (!value) {
            problem(l.line, l.key, "not an integer: '", l.value, "'");
        } else if (*value < low || *value > high) {
            problem(l.line, l.key, std::to_string(*value), " is out of range (", std::to_string(low), " to ", std::to_string(high), ")");
        } else {
            return value;
        }
        return std::nullopt;
    }

    void device(const SettingLine& l)
    {
        Link& link = config_.link;
        const auto set_int = [&](int& field, long long low, long long high) {
            if (const auto v = integer(l, low, high)) field = static_cast<int>(*v);
        };
        if (l.key == "title") config_.title = l.value;
        else if (l.key == "detail") config_.detail = l.value;
        else if (l.key == "host") link.host = l.value;
        else if (l.key == "serial") link.serial = l.value;
        else if (l.key == "transport") {
            const std::string word = lower(l.value);
            if (word == "tcp") link.transport = Link::Transport::tcp;
            else if (word == "rtu") link.transport = Link::Transport::rtu;
            else problem(l.line, l.key, "unknown transport '", l.value, "' (tcp or rtu)");
        } else if (l.key == "parity") {
            const std::string word = lower(l.value);
            if (word == "none") link.parity = 'N';
            else if (word == "even") link.parity = 'E';
            else if (word == "odd") link.parity = 'O';
            else problem(l.line, l.key, "unknown parity '", l.value, "' (none, even or odd)");
        } else if (l.key == "port") set_int(link.port, 1, 65535);
        else if (l.key == "baud") set_int(link.baud, 50, 4000000);
        else if (l.key == "data_bits") set_int(link.data_bits, 5, 8);
        else if (l.key == "stop_bits") set_int(link.stop_bits, 1, 2);
        else if (l.key == "unit") {
            // The protocol's unit ids: 1 to 247, 0 to broadcast, 255 for
            // "the gateway itself" over TCP.
            if (const auto v = integer(l, 0, 255)) {
                if (*v > 247 && *v < 255) problem(l.line, l.key, std::to_string(*v), " is no unit id (0 to 247, or 255)");
                else link.unit = static_cast<int>(*v);
            }
        }
        else if (l.key == "timeout_ms") set_int(link.timeout_ms, 1, 60000);
        else if (l.key == "hold_off_ms") set_int(link.hold_off_ms, 0, 3600000);
    }

    // The channel's key, with the line its section begins at for what is
    // found missing later.
    void channel(const ChannelSection& at, const SettingLine& l)
    {
        Pending& p = pending(at, l);
        channel_key(at, l, p);
    }

    void channel_key(const ChannelSection& at, const SettingLine& l, Pending& p)
    {
        Channel& c = p.channel;
        if (l.key == "name") c.name = l.value;
        else if (l.key == "address") {
            p.address_line = l.line;
            if (const auto v = integer(l, 0, 65535)) c.address = static_cast<std::uint16_t>(*v), p.address_read = true;
        } else if (l.key == "type") {
            if (const auto t = value_type_named(lower(l.value))) c.type = *t;
            else problem(l.line, l.key, "unknown type '", l.value, "' (int16, uint16, int32, uint32 or float32)");
        } else if (l.key == "word_order") {
            if (const auto o = word_order_named(lower(l.value))) c.order = *o;
            else problem(l.line, l.key, "unknown word order '", l.value, "' (big or little)");
        } else if (l.key == "scale" || l.key == "offset") {
            const auto v = number_of(l.value);
            if (!v) return problem(l.line, l.key, "not a number: '", l.value, "'");
            if (l.key == "offset") return void(c.scaling.offset = *v);
            if (*v == 0.0) return problem(l.line, l.key, "must not be 0");
            c.scaling.scale = *v;
        } else if (l.key == "table") {
            table(at.kind, l, c);
        }
    }

    void table(ChannelKind kind, const SettingLine& l, Channel& c)
    {
        const std::string word = lower(l.value);
        if (kind == ChannelKind::analog_input) {
            if (word == "input") return void(c.table = Table::input);
            if (word == "holding") return void(c.table = Table::holding);
            return problem(l.line, l.key, "unknown table '", l.value, "' (input or holding)");
        }
        if (word == "discrete") return void(c.table = Table::discrete);
        if (word == "coil") return void(c.table = Table::coil);
        problem(l.line, l.key, "unknown table '", l.value, "' (discrete or coil)");
    }

    // The channels of each kind, in order, with what is missing or out of
    // range among them.
    void finish()
    {
        for (int k = 0; k < kChannelKinds; ++k) {
            std::vector<Pending>& list = pending_[static_cast<std::size_t>(k)];
            for (std::size_t n = 0; n < list.size(); ++n) {
                Pending& p = list[n];
                if (!p.seen) {
                    // The first section past the gap names where it is.
                    std::size_t after = n;
                    while (!list[after].seen) ++after;
                    problem(list[after].first_line, "",
                            "[", kKindSections[k], ".", std::to_string(n), "] is missing: channels count from 0 without gaps");
                    break;  // the channels before the gap stay, for the panel
                }
                if (p.address_line == 0) {
                    problem(p.first_line, "address", "missing in [", p.section, "]");
                } else if (p.address_read && p.channel.address + register_count(p.channel.type) - 1 > 65535 &&
                           uses_registers(static_cast<ChannelKind>(k))) {
                    problem(p.address_line, "address",
                            std::to_string(p.channel.address), " is out of range for ", std::string(name_of(p.channel.type)), ", which takes two registers (0 to 65534)");
                }
                if (p.channel.name.empty()) p.channel.name = p.section;
                config_.of(static_cast<ChannelKind>(k)).push_back(p.channel);
            }
        }
        if (config_.link.transport == Link::Transport::rtu && config_.link.serial.empty())
            problem(serial_line_, "serial", "transport = rtu needs a serial port (COM3, /dev/ttyUSB0)");
    }

    void note_transport_line(int line) { serial_line_ = line; }

private:
    static bool uses_registers(ChannelKind kind)
    {
        return kind == ChannelKind::analog_input || kind == ChannelKind::analog_output;
    }


    Pending& pending(const ChannelSection& at, const SettingLine& l)
    {
        std::vector<Pending>& list = pending_[static_cast<std::size_t>(at.kind)];
        if (list.size() <= static_cast<std::size_t>(at.number)) list.resize(static_cast<std::size_t>(at.number) + 1);
        Pending& p = list[static_cast<std::size_t>(at.number)];
        if (!p.seen) {
            p.seen = true;
            p.section = l.section;
            p.first_line = l.line;
            // An output is a holding register, a relay a coil: no key says so.
            p.channel.table = at.kind == ChannelKind::analog_output ? Table::holding : Table::coil;
            for (const SettingKey& key : kModuleKeys) {
                if (!fictif::kit::section_matches(key.section, l.section) || key.default_value.empty()) continue;
                channel_key(at, SettingLine{l.section, key.key, key.default_value, l.line}, p);
            }
        }
        return p;
    }

    ModuleConfig& config_;
    std::string_view file_name_;
    std::array<std::vector<Pending>, kChannelKinds> pending_;
    int serial_line_ = 1;
};

}  // namespace

ModuleConfig read_module_config(std::span<const SettingLine> lines, std::string_view file_name)
{
    ModuleConfig config;
    Reader reader(config, file_name);
    for (const SettingKey& key : kModuleKeys)
        if (key.section == "device") reader.device(SettingLine{key.section, key.key, key.default_value, 0});
    for (const SettingLine& l : lines) {
        if (l.section == "device") {
            if (l.key == "transport") reader.note_transport_line(l.line);
            reader.device(l);
            continue;
        }
        // Other sections and keys are the settings reader's to refuse.
        ChannelSection at{};
        switch (channel_section(l.section, at)) {
        case SectionFault::none: reader.channel(at, l); break;
        case SectionFault::bad_number:
            reader.problem(l.line, "", "[", l.section, "]: not a channel number from 0 to 255");
            break;
        case SectionFault::unknown: break;
        }
    }
    reader.finish();
    return config;
}

}  // namespace modbus_device
