// The keys a driver's settings file may hold, as its device file declares
// them: a key outside the table is reported, a value that does not read as
// its type is reported and its default used.
//
//   static constexpr auto setting_keys = fictif::kit::keys(
//       fictif::kit::link_keys("link"),
//       std::array{fictif::kit::SettingKey{"scale", "gain", fictif::kit::SettingType::number, "1"}});
//
// A section named "name.*" stands for every section whose name begins with
// "name." ([analog_input.0], [analog_input.1] ...): a device with a section
// per channel declares its keys once, and each such section reads the
// declared defaults for what it leaves out.
//
// A key of a closed set of words (a table, a parity) is a word key:
//   fictif::kit::word_key("device", "parity", "none|even|odd", "none")
// read whatever its case ("EVEN"); another word is a problem that lists
// the good ones: "parity: unknown parity 'mark' (none, even or odd)".
#ifndef FICTIF_KIT_SETTINGS_SETTING_KEYS_H
#define FICTIF_KIT_SETTINGS_SETTING_KEYS_H

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace fictif::kit {

enum class SettingType : unsigned char {
    text,     // any text
    integer,  // a decimal integer: -12, +3, 5025
    number,   // a decimal number, read locale-free: 2.5, -1e-3
    flag,     // on or off (also true/false, yes/no, 1/0)
    word,     // one of the key's words, whatever its case: input, HOLDING
};

struct SettingKey {
    std::string_view section;  // "" for the keys before the first section
    std::string_view key;
    SettingType type;
    std::string_view default_value;  // as it would be written in the file
    // For an integer or a number, the values it may take, as they would be
    // written in the file ("" for no bound): a value outside is a problem,
    // and the default is used.
    std::string_view minimum = {}, maximum = {};
    // For a word, the words it may be, '|' between them: "input|holding".
    std::string_view words = {};
};

// A word key: one of `words` ("tcp|rtu"), `default_value` if none is given.
constexpr SettingKey word_key(std::string_view section, std::string_view key, std::string_view words,
                              std::string_view default_value)
{
    return {section, key, SettingType::word, default_value, {}, {}, words};
}

// Whether a section's name is the one a key declares, or one of its family
// ("analog_input.*" holds "analog_input.0").
constexpr bool section_matches(std::string_view declared, std::string_view section)
{
    if (declared.ends_with(".*")) {
        const std::string_view stem(declared.data(), declared.size() - 1);  // "analog_input."
        return section.size() > stem.size() && section.starts_with(stem);
    }
    return declared == section;
}

// One table of the keys of several: keys(link_keys("link"), my_keys).
template <std::size_t... Sizes>
constexpr auto keys(const std::array<SettingKey, Sizes>&... tables)
{
    std::array<SettingKey, (Sizes + ... + 0)> all{};
    std::size_t next = 0;
    [[maybe_unused]] const auto put = [&](const auto& table) {
        for (const SettingKey& key : table) all[next++] = key;
    };
    (put(tables), ...);
    return all;
}

// The keys the kit itself reads: `trace = on` writes the trace of every
// call; [faults] makes the device fail on demand (faults.h).
inline constexpr std::array<SettingKey, 6> kit_keys{{
    {"", "trace", SettingType::flag, "off"},
    {"faults", "delay_ms", SettingType::integer, "0", "0", "10000"},
    {"faults", "jitter_ms", SettingType::integer, "0", "0", "10000"},
    {"faults", "no_answer", SettingType::text, ""},  // ead:1, eb: operations, each maybe of one channel
    {"faults", "no_answer_every", SettingType::integer, "0", "0", "1000000"},
    {"faults", "down", SettingType::flag, "no"},
}};

// The keys of a link (fictif::kit::Link) in `section`.
constexpr std::array<SettingKey, 11> link_keys(std::string_view section)
{
    return {{
        {section, "host", SettingType::text, "127.0.0.1"},
        {section, "port", SettingType::integer, "5025"},
        {section, "serial", SettingType::text, ""},  // a serial port (COM3, /dev/ttyUSB0) instead of TCP
        {section, "baud", SettingType::integer, "9600"},
        {section, "connect_timeout_ms", SettingType::integer, "200"},
        {section, "timeout_ms", SettingType::integer, "100"},
        {section, "first_answer_ms", SettingType::integer, "0"},  // 0: timeout_ms
        {section, "hold_off_ms", SettingType::integer, "1000"},
        {section, "commands_per_connection", SettingType::integer, "0"},  // 0: no limit
        {section, "terminator", SettingType::text, "\\n"},  // \n, \r\n or \r, as written
        {section, "trace", SettingType::flag, "off"},
    }};
}

}  // namespace fictif::kit

#endif
