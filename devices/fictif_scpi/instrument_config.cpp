// The reading of a text-protocol instrument's settings file into its channels
// and link, with each fault named by its line.
#include "instrument_config.h"

#include <cstring>
#include <string_view>

#include "option_text.h"

namespace scpi_device {
namespace {

using fictif::kit::Settings;

constexpr std::string_view kKindSections[kKinds] = {"analog_input", "analog_output", "binary_input", "relay"};

// A word of a closed set as a technician may write it, "TCP" or "Serial".
bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

using fictif::kit::copy_text;
using fictif::kit::read_terminator;

// The channel number of "relay.3", or -1 if the section is of another
// family; -2 if its number is not one (decimal from 0, no leading zero).
int channel_number(std::string_view section, std::string_view stem)
{
    if (section.size() <= stem.size() || !section.starts_with(stem) || section[stem.size()] != '.') return -1;
    const std::string_view digits = section.substr(stem.size() + 1);
    const bool plain = !digits.empty() && digits.size() <= 3 && (digits.size() == 1 || digits[0] != '0') &&
                       digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!plain) return -2;
    int number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    return number < fictif::kit::kMostChannelsPerKind ? number : -2;
}

class Reader {
public:
    Reader(const Settings& settings, InstrumentConfig& config) : settings_(settings), config_(config) {}

    // "file:line: where: " and the parts of what is wrong.
    template <class... Parts>
    void problem(int line, std::string_view where, const Parts&... what)
    {
        std::string text(settings_.file_name());
        text.append(":").append(std::to_string(line)).append(": ");
        if (!where.empty()) text.append(where).append(": ");
        (text.append(std::string_view(what)), ...);
        config_.problems.push_back(std::move(text));
    }

    // The line of a key in a section, or of the section's first key.
    int line_of(std::string_view section, std::string_view key) const
    {
        int first = 0;
        for (const Settings::Entry& e : settings_.entries()) {
            if (e.section != section) continue;
            if (e.key == key) return e.line;
            if (first == 0) first = e.line;
        }
        return first;
    }

    void device()
    {
        const Settings& s = settings_;
        config_.title = s.text("device", "title");
        config_.detail = s.text("device", "detail");
        fictif::kit::LinkOptions& link = config_.link;
        copy_text(link.host, sizeof link.host, s.text("device", "host"));
        link.port = static_cast<int>(s.integer("device", "port"));
        link.baud = static_cast<int>(s.integer("device", "baud"));
        link.connect_timeout_ms = static_cast<int>(s.integer("device", "connect_timeout_ms"));
        link.timeout_ms = static_cast<int>(s.integer("device", "timeout_ms"));
        link.first_answer_ms = static_cast<int>(s.integer("device", "first_answer_ms"));
        link.hold_off_ms = static_cast<int>(s.integer("device", "hold_off_ms"));
        link.commands_per_connection = static_cast<int>(s.integer("device", "commands_per_connection"));
        read_terminator(link.terminator, s.text("device", "terminator"));
        link.failures_in_detail = true;  // a host's panel shows why readings are 777
        const std::string_view transport = s.text("device", "transport");
        if (same_word(transport, "serial")) {
            const std::string_view serial = s.text("device", "serial");
            if (serial.empty()) problem(line_of("device", "transport"), "serial", "transport = serial needs a serial port (COM3, /dev/ttyUSB0)");
            copy_text(link.serial, sizeof link.serial, serial);
        } else if (!same_word(transport, "tcp")) {
            problem(line_of("device", "transport"), "transport", "unknown transport '", transport, "' (tcp or serial)");
        }
    }

    // The channels of each kind, in order, up to the first gap.
    void channels()
    {
        for (int k = 0; k < kKinds; ++k) {
            std::vector<std::string_view> sections;  // by channel number; empty where none
            for (const Settings::Entry& e : settings_.entries()) {
                const int number = channel_number(e.section, kKindSections[k]);
                if (number == -2) {
                    if (!reported(e.section)) problem(e.line, "", "[", e.section, "]: not a channel number from 0 to 255");
                    continue;
                }
                if (number < 0) continue;
                if (sections.size() <= static_cast<std::size_t>(number)) sections.resize(static_cast<std::size_t>(number) + 1);
                sections[static_cast<std::size_t>(number)] = e.section;
            }
            for (std::size_t n = 0; n < sections.size(); ++n) {
                if (sections[n].empty()) {
                    std::size_t after = n;
                    while (sections[after].empty()) ++after;
                    problem(line_of(sections[after], ""), "", "[", kKindSections[k], ".", std::to_string(n),
                            "] is missing: channels count from 0 without gaps");
                    break;  // the channels before the gap stay, for the panel
                }
                config_.of(static_cast<ChannelKind>(k)).push_back(channel(static_cast<ChannelKind>(k), sections[n]));
            }
        }
    }

private:
    bool reported(std::string_view section)
    {
        for (const std::string_view s : bad_sections_)
            if (s == section) return true;
        bad_sections_.push_back(section);
        return false;
    }

    // A command the channel cannot go without.
    std::string needed(std::string_view section, std::string_view key)
    {
        const std::string_view value = settings_.text(section, key);
        if (value.empty()) problem(line_of(section, key), key, "missing in [", section, "]");
        return std::string(value);
    }

    // `answer`: "none", or the words a set is answered with.
    std::string answer_words(std::string_view section)
    {
        const std::string_view value = settings_.text(section, "answer");
        if (value.empty()) problem(line_of(section, "answer"), "answer", "empty: none, or the instrument's answer to a set");
        return same_word(value, "none") ? std::string() : std::string(value);
    }

    std::string words(std::string_view section, std::string_view key)
    {
        const std::string_view value = settings_.text(section, key);
        if (fictif::kit::first_word(value).empty()) problem(line_of(section, key), key, "no word in [", section, "]");
        return std::string(value);
    }

    Channel channel(ChannelKind kind, std::string_view section)
    {
        const Settings& s = settings_;
        Channel c;
        c.name = s.text(section, "name");
        if (c.name.empty()) c.name = section;
        switch (kind) {
        case ChannelKind::analog_input:
            c.read = needed(section, "read");
            c.read_raw = s.text(section, "read_raw");
            c.scale = s.number(section, "scale");
            c.offset = s.number(section, "offset");
            c.resolution = positive(section, "resolution");
            break;
        case ChannelKind::analog_output:
            c.set = needed(section, "set");
            c.read = s.text(section, "read");
            c.answer = answer_words(section);
            c.min = s.number(section, "min");
            c.max = s.number(section, "max");
            c.resolution = positive(section, "resolution");
            if (!(c.min <= c.max)) problem(line_of(section, "max"), "max", "below min in [", section, "]");
            break;
        case ChannelKind::binary_input:
            c.read = needed(section, "read");
            c.on = words(section, "on");
            c.off = words(section, "off");
            break;
        case ChannelKind::relay:
            c.set = needed(section, "set");
            c.read = s.text(section, "read");
            c.on = words(section, "on");
            c.off = words(section, "off");
            c.answer = answer_words(section);
            break;
        }
        return c;
    }

    double positive(std::string_view section, std::string_view key)
    {
        const double value = settings_.number(section, key);
        if (!(value > 0)) problem(line_of(section, key), key, "must be above 0");
        return value > 0 ? value : 1;
    }

    const Settings& settings_;
    InstrumentConfig& config_;
    std::vector<std::string_view> bad_sections_;
};

}  // namespace

InstrumentConfig read_instrument_config(const Settings& settings)
{
    InstrumentConfig config;
    Reader reader(settings, config);
    reader.device();
    reader.channels();
    return config;
}

}  // namespace scpi_device
