#include <iomanip>
#include <sstream>

#include "driver/format.h"
#include "report/recording.h"

namespace fictif::probe {
namespace {

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

void write_csv(const Recording& recording, std::ostream& out)
{
    out << "t (s)";
    for (const auto& label : recording.labels) out << "," << csv_field(label);
    out << "\n";
    for (std::size_t r = 0; r < recording.rows.size(); ++r) {
        std::ostringstream time;
        time << std::fixed << std::setprecision(4) << recording.times[r];
        out << time.str();
        for (const double v : recording.rows[r]) out << "," << format_double(v);
        out << "\n";
    }
}

std::string unit_in_name(const std::string& name)
{
    if (name.size() < 3 || name.back() != ')') return "";
    const auto open = name.rfind('(');
    if (open == std::string::npos) return "";
    return name.substr(open + 1, name.size() - open - 2);
}

}  // namespace fictif::probe
