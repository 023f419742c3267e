// fictif-probe show: the device panel, as a table or as JSON.
#include "commands/panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/channel_kinds.h"
#include "cp1252.h"
#include "file_version.h"
#include "driver/format.h"

namespace fictif::probe {
namespace {

// Calls `std<stem>` for `channel`, given in the form the flavour takes.
std::optional<host::Value> call_for_channel(const Driver& driver, const std::string& stem, int channel)
{
    return driver.call("std" + stem, {channel});
}

// Channels are shown from 0 while the channel has a name under a name
// operation of its kind; a driver may have any number of them.
std::vector<int> named_channels(const Driver& driver, const ChannelKind& kind)
{
    std::vector<std::string> names;
    for (const auto& stem : kind.name_stems) names.push_back("std" + stem);
    std::vector<int> channels(static_cast<std::size_t>(driver.named_channel_count(names)));
    for (std::size_t i = 0; i < channels.size(); ++i) channels[i] = static_cast<int>(i);
    return channels;
}

using Row = std::vector<std::string>;

void print_table(const std::vector<Row>& rows, std::ostream& out)
{
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], host::display_width(row[i]));
    }
    for (const Row& row : rows) {
        std::string line = " ";
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += " " + row[i];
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

void show_panel(const Driver& driver, bool raw, std::ostream& out)
{
    out << "library: " << driver.loaded_path() << "\n";
    out << device_text(driver, "stdtitre", raw) << "\n" << device_text(driver, "stddetail", raw) << "\n";
    if (const auto version = host::file_version(driver.loaded_path())) {
        out << "Version " << version->file_version << " (" << version->product_name << " " << version->product_version
            << ", " << version->original_name << ")\n";
    }
    for (const ChannelKind& kind : channel_kinds) {
        out << "\n" << kind.title << "\n";
        std::vector<Row> rows;
        Row header = {"channel"};
        for (const auto& stem : kind.name_stems) header.push_back("std" + stem);
        for (const auto& stem : kind.value_stems) header.push_back("std" + stem);
        rows.push_back(header);
        for (int channel : named_channels(driver, kind)) {
            Row row = {std::to_string(channel)};
            for (const auto& stem : kind.name_stems) row.push_back(format_value(call_for_channel(driver, stem, channel), raw));
            for (const auto& stem : kind.value_stems) row.push_back(format_value(call_for_channel(driver, stem, channel), raw));
            rows.push_back(row);
        }
        print_table(rows, out);
    }
}

void show_panel_json(const Driver& driver, std::ostream& out)
{
    out << "{\n  " << json_version_member() << ",\n  \"library\": " << json_string(driver.loaded_path()) << ",\n";
    if (const auto version = host::file_version(driver.loaded_path()))
        out << "  \"file_version\": " << json_string(version->file_version) << ",\n  \"product_version\": "
            << json_string(version->product_version) << ",\n";
    out << "  \"title\": " << json_string(device_text(driver, "stdtitre", false)) << ",\n";
    out << "  \"detail\": " << json_string(device_text(driver, "stddetail", false));
    for (const ChannelKind& kind : channel_kinds) {
        out << ",\n  \"" << kind.key << "\": [";
        const auto channels = named_channels(driver, kind);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            out << (i ? ",\n" : "\n") << "    {\"channel\": " << channels[i];
            std::vector<std::string> stems = kind.name_stems;
            stems.insert(stems.end(), kind.value_stems.begin(), kind.value_stems.end());
            for (const auto& stem : stems) {
                const auto v = call_for_channel(driver, stem, channels[i]);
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
    out << "\n}\n";
}

}  // namespace fictif::probe
