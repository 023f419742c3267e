// Reads the unit and range a channel's name ends with.
#include "driver/channel_scale.h"

#include "driver/number_words.h"
#include "cp1252.h"

namespace fictif::probe {
namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number at the start of `text` (sign, digits, a point or a comma),
// and the rest after it.
std::optional<double> leading_number(const std::string& text, std::string& rest)
{
    std::size_t end = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool point = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if ((c == '.' || c == ',') && !point && end + 1 < text.size() && text[end + 1] >= '0' && text[end + 1] <= '9') point = true;
        else if (c < '0' || c > '9') break;
    }
    std::string word = text.substr(0, end);
    for (char& c : word)
        if (c == ',') c = '.';  // "2,5": a decimal comma
    rest = trimmed(text.substr(end));
    return read_double(word);
}

std::string symbol_of(const std::string& unit)
{
    if (unit == "V" || unit == "volt" || unit == "volts" || unit == "Volts") return "V";
    if (unit.find(' ') != std::string::npos || host::display_width(unit) > 8) return "";
    return unit;
}

NameScale scale_of(const std::string& name)
{
    NameScale scale{name, "", "", std::nullopt, std::nullopt};
    const auto open = name.rfind('(');
    if (name.empty() || name.back() != ')' || open == std::string::npos) return scale;
    scale.bare = trimmed(name.substr(0, open));
    const std::string inside = trimmed(name.substr(open + 1, name.size() - open - 2));
    std::string rest;
    const auto low = inside.empty() ? std::nullopt : leading_number(inside, rest);
    if (!low) {
        scale.unit = inside;
        return scale;
    }
    // "0 à 10 V", "0 to 10 V", "0..10 V", "0-4095".
    for (const char* between : {"\xC3\xA0 ", "to ", "..", "-"}) {
        const std::string b(between);
        if (rest.rfind(b, 0) != 0) continue;
        std::string unit;
        const std::string after = trimmed(rest.substr(b.size()));
        const auto high = after.empty() ? std::nullopt : leading_number(after, unit);
        if (high && *high > *low) scale.low = low, scale.high = high, scale.unit = unit;
        return scale;
    }
    scale.unit = inside;  // a number that is no range: "(2 V)" says no scale
    return scale;
}

}  // namespace

NameScale scale_in_name(const std::string& name)
{
    NameScale scale = scale_of(name);
    scale.symbol = symbol_of(scale.unit);
    return scale;
}

}  // namespace fictif::probe
