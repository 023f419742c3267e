// Splitting a CSV line into its fields.
#include "csv_fields.h"

namespace replay {

// Walks the line once with one quoted flag, so a separator within quotes stays text; an empty line
// still gives one empty field.
std::vector<std::string> csv_fields(std::string_view line, char separator)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // A doubled quote inside quotes is one quote of the text: "a""b" gives a"b.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace replay
