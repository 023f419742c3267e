// fictif-probe show: the device panel, as a table or as JSON, with the
// device's own message whenever a call gave no answer.
#include "commands/panel.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/channel_kinds.h"
#include "cp1252.h"
#include "file_version.h"
#include "driver/format.h"

namespace fictif::probe {
namespace {

// Calls `std<stem>` for `channel`, given in the form the flavour takes,
// and counts in `no_answers` an answer that is the error value.
std::optional<host::Value> call_for_channel(const Driver& driver, const std::string& stem, int channel, int& no_answers)
{
    const std::string name = "std" + stem;
    auto v = driver.call(name, {channel});
    if (const auto f = host::catalogue::find(name); f && gave_no_answer(*f, v)) ++no_answers;
    return v;
}

// Channels are shown from 0 while the channel has a name under a name
// operation of its kind; a driver may have any number of them.
std::vector<int> named_channels(const Driver& driver, const ChannelKind& kind)
{
    std::vector<std::string> names;
    for (const auto& stem : kind.name_stems) names.push_back("std" + stem);
    // The count becomes the list 0 to count - 1: a count of 3 gives channels 0, 1 and 2, and a
    // count of 0 an empty list.
    std::vector<int> channels(static_cast<std::size_t>(driver.named_channel_count(names)));
    for (std::size_t i = 0; i < channels.size(); ++i) channels[i] = static_cast<int>(i);
    return channels;
}

using Row = std::vector<std::string>;

void print_table(const std::vector<Row>& rows, std::ostream& out)
{
    // The widths need all rows before the first can be printed, hence two passes. They are display
    // widths, not byte counts, so that characters of several bytes do not shift the columns.
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], host::display_width(row[i]));
    }
    for (const Row& row : rows) {
        std::string line = " ";
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += " " + row[i];
            // The last cell gets no padding, so lines do not end in fill. Under the header
            // "channel", 7 wide, the cell "0" gets 6 spaces, and the next cell adds its own
            // separating one.
            if (i + 1 < row.size()) line += std::string(widths[i] - host::display_width(row[i]), ' ');
        }
        out << line << "\n";
    }
}

std::string device_text(const Driver& driver, const char* name, bool raw)
{
    return format_value(driver.call(name, {}), raw, false);
}

}  // namespace

std::string device_message(const Driver& driver, int no_answers, bool raw)
{
    const std::string text = device_text(driver, "stddetail", raw);
    return "device's message (" + std::to_string(no_answers) + (no_answers == 1 ? " call" : " calls") +
           " gave no answer): " + (text.empty() ? "none, its stddetail is empty" : text);
}

void show_panel(const Driver& driver, bool raw, std::ostream& out)
{
    // The texts first, as a host reads them; the device's message, read
    // after the channels, stands below them.
    const std::string title = device_text(driver, "stdtitre", raw), detail = device_text(driver, "stddetail", raw);
    int no_answers = 0;
    std::string tables;
    for (const ChannelKind& kind : channel_kinds) {
        std::ostringstream table;
        table << "\n" << kind.title << "\n";
        std::vector<Row> rows;
        Row header = {"channel"};
        for (const auto& stem : kind.name_stems) header.push_back("std" + stem);
        for (const auto& stem : kind.value_stems) header.push_back("std" + stem);
        rows.push_back(header);
        for (int channel : named_channels(driver, kind)) {
            Row row = {std::to_string(channel)};
            for (const auto& stem : kind.name_stems) row.push_back(format_value(call_for_channel(driver, stem, channel, no_answers), raw));
            for (const auto& stem : kind.value_stems) row.push_back(format_value(call_for_channel(driver, stem, channel, no_answers), raw));
            rows.push_back(row);
        }
        print_table(rows, table);
        tables += table.str();
    }
    out << "library: " << driver.loaded_path() << "\n" << title << "\n" << detail << "\n";
    if (no_answers) out << device_message(driver, no_answers, raw) << "\n";
    if (const auto version = host::file_version(driver.loaded_path())) {
        out << "Version " << version->file_version << " (" << version->product_name << " " << version->product_version
            << ", " << version->original_name << ")\n";
    }
    out << tables;
}

void show_panel_json(const Driver& driver, std::ostream& out)
{
    out << "{\n  " << json_version_member() << ",\n  \"library\": " << json_string(driver.loaded_path()) << ",\n";
    if (const auto version = host::file_version(driver.loaded_path()))
        out << "  \"file_version\": " << json_string(version->file_version) << ",\n  \"product_version\": "
            << json_string(version->product_version) << ",\n";
    out << "  \"title\": " << json_string(device_text(driver, "stdtitre", false)) << ",\n";
    out << "  \"detail\": " << json_string(device_text(driver, "stddetail", false));
    int no_answers = 0;
    for (const ChannelKind& kind : channel_kinds) {
        out << ",\n  \"" << kind.key << "\": [";
        const auto channels = named_channels(driver, kind);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            out << (i ? ",\n" : "\n") << "    {\"channel\": " << channels[i];
            std::vector<std::string> stems = kind.name_stems;
            stems.insert(stems.end(), kind.value_stems.begin(), kind.value_stems.end());
            for (const auto& stem : stems) {
                const auto v = call_for_channel(driver, stem, channels[i], no_answers);
                out << ", \"std" << stem << "\": ";
                if (!v) out << "null";
                else if (v->kind == host::catalogue::Kind::Int) out << v->i;
                else if (v->kind == host::catalogue::Kind::Double) out << json_number(v->d);
                else out << json_string(format_value(v, false, false));
            }
            out << "}";
        }
        out << (channels.empty() ? "]" : "\n  ]");
    }
    // How many calls gave no answer, and then what the device says
    // (its stddetail read after them); null when every call answered.
    out << ",\n  \"no_answers\": " << no_answers << ",\n  \"device_message\": "
        << (no_answers ? json_string(device_text(driver, "stddetail", false)) : "null");
    out << "\n}\n";
}

}  // namespace fictif::probe
