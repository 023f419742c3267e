// A record CSV: an optional line with the device's title, then a table
// headed "t (s)" and each reading's call and channel name ("stdead(1)
// tension uC (0 à 10 V)"), then a row per sample; a last column "change"
// marks the rows of the recording's changes. Plain (",", decimal points)
// or excel-fr (";", decimal commas).
#include <optional>

#include "csv_fields.h"
#include "function_names.h"
#include "record_csv.h"
#include "settings.h"

namespace replay {
namespace {

struct ColumnOf {
    Reading reading;
    int channel;
};

// The reading and channel of a column's heading, its name after the call.
std::optional<ColumnOf> column_of(const std::string& heading, std::string& name, std::string& why)
{
    const auto open = heading.find('(');
    const auto close = heading.find(')');
    const auto named = open == std::string::npos ? std::nullopt : named_function(std::string_view(heading).substr(0, open));
    if (!named || close == std::string::npos || close < open) {
        why = "the column '" + heading + "' names no call: record it again with this version of fictif-probe";
        return std::nullopt;
    }
    std::string argument = heading.substr(open + 1, close - open - 1);
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') argument = argument.substr(1, argument.size() - 2);
    double channel = 0;
    if (!fictif::kit::read_number(argument, channel) || channel < 0 || channel > 1e9) {
        why = "the column '" + heading + "' is no reading of a channel (stdead(1), stdeb(0)...)";
        return std::nullopt;
    }
    name = close + 2 <= heading.size() ? heading.substr(close + 2) : "";
    const int ch = static_cast<int>(channel);
    switch (named->op) {
    case Op::ea: return ColumnOf{ea, ch};
    case Op::ead: return ColumnOf{ead, ch};
    case Op::eb: return ColumnOf{eb, ch};
    case Op::rsa: return ColumnOf{rsa, ch};
    case Op::rsad: return ColumnOf{rsad, ch};
    case Op::rsb: return ColumnOf{rsb, ch};
    default:
        why = "the column '" + heading + "' is no reading (ea, ead, eb, rsa, rsad, rsb)";
        return std::nullopt;
    }
}

// The outputs and relays a change's calls wrote ("stdsad(0, 5) stdsb(0,
// 1)"): channels of the device, which the host may write in its turn.
void count_written_channels(Recording& out, const std::string& calls)
{
    for (std::size_t at = 0; at < calls.size();) {
        const auto open = calls.find('(', at), close = calls.find(')', at);
        if (open == std::string::npos || close == std::string::npos || close < open) return;
        std::string_view name = std::string_view(calls).substr(at, open - at);
        while (name.starts_with(' ')) name.remove_prefix(1);
        const auto named = named_function(name);
        std::string argument = calls.substr(open + 1, close - open - 1);
        argument = argument.substr(0, argument.find(','));
        if (argument.size() >= 2 && argument.front() == '"') argument = argument.substr(1, argument.size() - 2);
        double channel = 0;
        if (named && fictif::kit::read_number(argument, channel) && channel >= 0 && channel < 256) {
            if (named->op == Op::sa || named->op == Op::sad) count_channel(out, analog_output, static_cast<int>(channel));
            if (named->op == Op::sb) count_channel(out, relay, static_cast<int>(channel));
        }
        at = close + 1;
    }
}

}  // namespace

bool read_record_csv(std::string_view text, const std::string& file_name, Recording& out, std::string& problem)
{
    std::vector<ColumnOf> columns;
    bool headed = false, titled = false, changes = false;
    std::string title_line;
    char separator = ',';
    const auto fail = [&](int line, const std::string& what) {
        problem = file_name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    const bool read = for_each_line(text, [&](int number, std::string_view line) {
        if (!headed) {
            if (line.starts_with("t (s)")) {
                separator = line.size() > 5 && line[5] == ';' ? ';' : ',';
                const auto headings = csv_fields(line, separator);
                for (std::size_t i = 1; i < headings.size(); ++i) {
                    if (i + 1 == headings.size() && headings[i] == "change") {
                        changes = true;
                        break;
                    }
                    std::string name, why;
                    const auto column = column_of(headings[i], name, why);
                    if (!column) return fail(number, why);
                    columns.push_back(*column);
                    const Kind kind = kind_of(column->reading);
                    if (!count_channel(out, kind, column->channel)) return fail(number, "channel beyond 255 in '" + headings[i] + "'");
                    // A double reading's name is the one its channel has for
                    // the double operations: the name the replay gives.
                    name_channel(out, kind, column->channel, name, column->reading == ead || column->reading == rsad);
                }
                if (columns.empty()) return fail(number, "no reading recorded");
                if (titled) {
                    const auto title = csv_fields(title_line, separator);
                    out.title = title.empty() ? "" : title[0];
                }
                headed = true;
                return true;
            }
            if (titled || number > 1) return fail(number, "no table headed 't (s)': not a CSV of fictif-probe record");
            title_line = line;  // read once the separator is known
            titled = true;
            return true;
        }
        if (line.empty()) return true;
        auto fields = csv_fields(line, separator);
        const std::size_t expected = 1 + columns.size() + (changes ? 1 : 0);
        if (fields.size() != expected) {
            return fail(number, std::to_string(fields.size()) + " fields, not " + std::to_string(expected));
        }
        if (separator == ';') {
            for (std::size_t i = 0; i < 1 + columns.size(); ++i)
                for (char& c : fields[i])
                    if (c == ',') c = '.';
        }
        double t = 0;
        if (!fictif::kit::read_number(fields[0], t) || !(t >= 0)) return fail(number, "the time '" + fields[0] + "' is not a number of seconds");
        if (changes && !fields.back().empty()) {
            out.marks.push_back({t, fields.back()});
            count_written_channels(out, fields.back());
            // The readings of a change's row are those just after it: a
            // sample like any other.
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& cell = fields[c + 1];
            std::optional<double> value;
            double v = 0;
            if (!cell.empty()) {
                if (!fictif::kit::read_number(cell, v)) return fail(number, "'" + cell + "' is not a number");
                value = v;
            }
            add_sample(out, columns[c].reading, columns[c].channel, t, value);
        }
        return true;
    });
    if (!read) return false;
    if (!headed) return fail(1, "no table headed 't (s)': not a CSV of fictif-probe record");
    finish(out);
    return true;
}

}  // namespace replay
