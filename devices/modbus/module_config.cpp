// Reads a Modbus module's settings into a ModuleConfig, with a fault for each line whose meaning is wrong.
#include "module_config.h"

#include <cmath>

namespace modbus_device {
namespace {

using fictif::kit::Settings;

// Indexed by Kind's value: channel_section() casts the index back to a Kind and channels() looks
// the name up by it, so the order here must stay that of the enum.
constexpr std::string_view kKindSections[kKindCount] = {"analog_input", "analog_output", "binary_input", "relay"};

// The kind and channel number of a section named "relay.3"; the kind and
// -1 for "relay.01" or "relay.256"; nothing for "device".
struct ChannelSection {
    Kind kind;
    int number;
};
// False leaves `out` untouched and means the section is no channel's at all. True with number -1
// means a channel section with a bad number, which channels() reports instead of skipping.
bool channel_section(std::string_view section, ChannelSection& out)
{
    for (int k = 0; k < kKindCount; ++k) {
        const std::string_view stem = kKindSections[k];
        // The size test comes first: it guarantees that a character follows the stem, so reading
        // the one at stem.size() stays in bounds.
        if (section.size() <= stem.size() || !section.starts_with(stem) || section[stem.size()] != '.') continue;
        const std::string_view digits = section.substr(stem.size() + 1);
        // Decimal, from 0, without a leading zero: "analog_input.01" would
        // be a second name for channel 1.
        const bool plain = !digits.empty() && digits.size() <= 3 && (digits.size() == 1 || digits[0] != '0') &&
                           digits.find_first_not_of("0123456789") == std::string_view::npos;
        int number = -1;
        if (plain) {
            number = 0;
            // Three digits at most reach this loop, so the sum stays below 1000 and cannot
            // overflow: "12" goes 0, 1, 12.
            for (char d : digits) number = number * 10 + (d - '0');
            if (number >= fictif::kit::kMostChannelsPerKind) number = -1;
        }
        out = {static_cast<Kind>(k), number};
        return true;
    }
    return false;
}

// "0, 27648": two numbers, a comma between them.
bool read_pair(std::string_view text, double& first, double& second)
{
    // The split is at the first comma; a second one stays in the text handed over as the second
    // number.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const auto trimmed = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    // `first` may already be written when the second number fails, so a caller uses neither value
    // after false.
    return fictif::kit::read_number(trimmed(text.substr(0, comma)), first) &&
           fictif::kit::read_number(trimmed(text.substr(comma + 1)), second);
}

// Fills the configuration in two steps, device() for the link and channels() for the rest. A fault
// never stops the reading: it is added to config_.problems and a usable value stands in, so one
// pass reports faults from several sections. Section names are kept as views, so the settings must
// outlive the reader.
class Reader {
public:
    Reader(const Settings& settings, ModuleConfig& config) : settings_(settings), config_(config) {}

    // "file:line: where: " and the parts of what is wrong.
    template <class... Parts>
    void problem(int line, std::string_view where, const Parts&... what)
    {
        // Each part must convert to a string_view, which is why callers pass numbers through
        // std::to_string.
        std::string text(settings_.file_name());
        text.append(":").append(std::to_string(line)).append(": ");
        if (!where.empty()) text.append(where).append(": ");
        (text.append(std::string_view(what)), ...);
        config_.problems.push_back(std::move(text));
    }

    void device()
    {
        const std::string_view d = "device";
        config_.title = settings_.text(d, "title");
        config_.detail = settings_.text(d, "detail");
        Link& link = config_.link;
        // word() gives the place in "tcp|rtu", so 1 is rtu; any other result falls to tcp.
        link.transport = settings_.word(d, "transport") == 1 ? Link::Transport::rtu : Link::Transport::tcp;
        link.host = settings_.text(d, "host");
        // This cast and those below cannot lose digits: kModuleKeys bounds each of these integers
        // well within an int.
        link.port = static_cast<int>(settings_.integer(d, "port"));
        link.serial = settings_.text(d, "serial");
        link.baud = static_cast<int>(settings_.integer(d, "baud"));
        // The letters follow the order of "none|even|odd" in kModuleKeys. The reader's own word()
        // turns a negative place into 0, which keeps the index inside the string.
        link.parity = "NEO"[word(d, "parity")];
        link.data_bits = static_cast<int>(settings_.integer(d, "data_bits"));
        link.stop_bits = static_cast<int>(settings_.integer(d, "stop_bits"));
        link.unit = static_cast<int>(settings_.integer(d, "unit"));
        // The key's bounds admit 0 to 255, so only the gap from 248 to 254 is left to refuse here.
        if (link.unit > 247 && link.unit < 255) {
            problem(settings_.line(d, "unit"), "unit", std::to_string(link.unit), " is no unit id (0 to 247, or 255)");
            link.unit = 1;
        }
        link.timeout_ms = static_cast<int>(settings_.integer(d, "timeout_ms"));
        link.hold_off_ms = static_cast<int>(settings_.integer(d, "hold_off_ms"));
        if (link.transport == Link::Transport::rtu && link.serial.empty()) {
            const int line = settings_.line(d, "transport");
            problem(line ? line : 1, "serial", "transport = rtu needs a serial port (COM3, /dev/ttyUSB0)");
        }
    }

    // Each channel section the file names, by kind and number; a section
    // whose number is not a channel's is a problem at its first line.
    void channels()
    {
        // Sections may come in any order, so this pass only files them by number; the channels are
        // built afterwards, once gaps can be seen.
        for (const Settings::Entry& e : settings_.entries()) {
            ChannelSection at{};
            if (!channel_section(e.section, at)) continue;
            if (at.number < 0) {
                // Several entries can share one bad section; only the first of them adds a
                // problem.
                if (!reported_section(e.section))
                    problem(e.line, "", "[", e.section, "]: not a channel number from 0 to 255");
                continue;
            }
            std::vector<Section>& list = sections_[static_cast<std::size_t>(at.kind)];
            // The list grows just far enough to hold this number, so its last element is always a
            // named section.
            if (list.size() <= static_cast<std::size_t>(at.number)) list.resize(static_cast<std::size_t>(at.number) + 1);
            Section& s = list[static_cast<std::size_t>(at.number)];
            if (s.name.empty()) s = {e.section, e.line};
        }
        for (int k = 0; k < kKindCount; ++k) {
            const std::vector<Section>& list = sections_[static_cast<std::size_t>(k)];
            for (std::size_t n = 0; n < list.size(); ++n) {
                // The search for the next named section needs no bound, as the last one in the
                // list has a name. With relay.0 and relay.3 in the file, the problem names relay.1
                // at the first line of relay.3, and only relay.0 is kept.
                if (list[n].name.empty()) {
                    // The first section past the gap names where it is.
                    std::size_t after = n;
                    while (list[after].name.empty()) ++after;
                    problem(list[after].first_line, "", "[", kKindSections[k], ".", std::to_string(n),
                            "] is missing: channels count from 0 without gaps");
                    break;  // the channels before the gap stay, for the panel
                }
                config_.of(static_cast<Kind>(k)).push_back(channel(static_cast<Kind>(k), list[n]));
            }
        }
    }

private:
    struct Section {
        std::string_view name;  // "" for a number the file skips
        // Where a problem points when no line of its own exists, such as a missing address or a
        // gap before this section.
        int first_line = 0;
    };

    // A word key's place among its words; the default's (0 for every key
    // here) should the table ever declare a default that is none of them.
    int word(std::string_view section, std::string_view key) const
    {
        const int place = settings_.word(section, key);
        return place < 0 ? 0 : place;
    }

    // Asking also records: the first call for a name answers false, later ones true.
    bool reported_section(std::string_view section)
    {
        for (std::string_view seen : bad_sections_)
            if (seen == section) return true;
        bad_sections_.push_back(section);
        return false;
    }

    // Returns a channel even when it adds problems, so the host can still show its name.
    Channel channel(Kind kind, const Section& at)
    {
        const std::string_view s = at.name;
        Channel c;
        c.name = settings_.text(s, "name");
        if (c.name.empty()) c.name = s;
        switch (kind) {
        case Kind::analog_input: c.table = settings_.word(s, "table") == 1 ? Table::holding : Table::input; break;
        case Kind::analog_output: c.table = Table::holding; break;
        case Kind::binary_input: c.table = settings_.word(s, "table") == 1 ? Table::coil : Table::discrete; break;
        case Kind::relay: c.table = Table::coil; break;
        }
        // The key's default is empty, so a left-out address has to be asked for with has(); it
        // would otherwise pass as a register number.
        if (!settings_.has(s, "address")) {
            problem(at.first_line, "address", "missing in [", s, "]");
        } else {
            c.address = static_cast<std::uint16_t>(settings_.integer(s, "address"));
        }
        if (kind == Kind::analog_input || kind == Kind::analog_output) {
            // The words of `type` and `word_order` are the enums' order.
            c.type = static_cast<ValueType>(word(s, "type"));
            c.order = static_cast<WordOrder>(word(s, "word_order"));
            // The sum is made in int, not 16 bits: a two-register value at 65535 gives 65536 and
            // is caught instead of wrapping to 0.
            if (settings_.has(s, "address") && c.address + register_count(c.type) - 1 > 65535) {
                problem(settings_.line(s, "address"), "address", std::to_string(c.address), " is out of range for ",
                        name_of(c.type), ", which takes two registers (0 to 65534)");
            }
            c.scaling = scaling(s);
        }
        return c;
    }

    // raw x scale + offset, from `scale` and `offset`, or from the two
    // points `raw_range` and `range` give.
    Scaling scaling(std::string_view s)
    {
        // Every early return below hands back this scale and offset form; where a problem was
        // added, that problem keeps the channel from being used.
        Scaling scaling{settings_.number(s, "scale"), settings_.number(s, "offset")};
        // A scale of 0 would turn every raw value into the offset, with no way back from a value
        // to a raw one.
        if (settings_.has(s, "scale") && scaling.scale == 0.0) problem(settings_.line(s, "scale"), "scale", "must not be 0");
        const bool raw_given = settings_.has(s, "raw_range"), range_given = settings_.has(s, "range");
        if (!raw_given && !range_given) return scaling;
        if (!raw_given || !range_given) {
            const std::string_view given = raw_given ? "raw_range" : "range";
            problem(settings_.line(s, given), given, "needs ", raw_given ? "range" : "raw_range", " too");
            return scaling;
        }
        // Tested with has(), since both keys have defaults and their values alone would not show
        // whether the file gives them.
        for (const std::string_view both : {"scale", "offset"}) {
            if (settings_.has(s, both)) {
                problem(settings_.line(s, both), both, "given with raw_range and range: give one or the other");
                return scaling;
            }
        }
        double raw_low = 0, raw_high = 0, low = 0, high = 0;
        if (!read_pair(settings_.text(s, "raw_range"), raw_low, raw_high)) {
            problem(settings_.line(s, "raw_range"), "raw_range", "not two numbers: '", settings_.text(s, "raw_range"),
                    "' (0, 27648)");
            return scaling;
        }
        if (!read_pair(settings_.text(s, "range"), low, high)) {
            problem(settings_.line(s, "range"), "range", "not two numbers: '", settings_.text(s, "range"), "' (0, 10)");
            return scaling;
        }
        // Equal raw ends would divide by zero below, and equal range ends would give a flat line
        // that cannot be inverted.
        if (raw_low == raw_high || low == high) {
            const std::string_view flat = raw_low == raw_high ? "raw_range" : "range";
            problem(settings_.line(s, flat), flat, "its two ends must differ");
            return scaling;
        }
        // Computed only as a test; the points themselves are stored. 0, 27648 onto 0, 10 gives
        // about 0.00036. Ends that differ can still fail: a range of 0, 1e-300 over raw 0, 1e300
        // underflows to 0.
        const double span = (high - low) / (raw_high - raw_low);
        if (!std::isfinite(span) || span == 0.0) {
            problem(settings_.line(s, "range"), "range", "gives no usable scale");
            return scaling;
        }
        // Set only once all checks have passed, so the four ends are meaningful exactly when this
        // is true.
        scaling.two_points = true;
        scaling.raw_low = raw_low, scaling.raw_high = raw_high, scaling.low = low, scaling.high = high;
        return scaling;
    }

    const Settings& settings_;
    ModuleConfig& config_;
    // By kind, then by channel number; an element with an empty name is a gap.
    std::array<std::vector<Section>, kKindCount> sections_;
    std::vector<std::string_view> bad_sections_;
};

}  // namespace

// The result comes back whether or not the file is good: the caller must look at `problems` before
// using the channels, as describe() does. Device problems come before channel problems in that
// list.
ModuleConfig read_module_config(const Settings& settings)
{
    ModuleConfig config;
    Reader reader(settings, config);
    reader.device();
    reader.channels();
    return config;
}

}  // namespace modbus_device
