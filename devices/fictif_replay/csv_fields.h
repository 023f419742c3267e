// The lines and fields of a CSV file, as record and the trace write them:
// a field with the separator or a quote is quoted, its quotes doubled.
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_CSV_FIELDS_H
#define FICTIF_DEVICES_FICTIF_REPLAY_CSV_FIELDS_H

#include <string>
#include <string_view>
#include <vector>

namespace replay {

// The fields of one line (without its line end).
std::vector<std::string> csv_fields(std::string_view line, char separator);

// Each line of `text`, numbered from 1, without "\r\n" or "\n".
template <class Visit>
bool for_each_line(std::string_view text, const Visit& visit)
{
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!visit(++number, line)) return false;
    }
    return true;
}

}  // namespace replay

#endif
