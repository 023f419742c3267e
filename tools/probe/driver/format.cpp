// How the probe writes numbers, answers, calls, findings and JSON.
#include "driver/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cp1252.h"

namespace fictif::probe {

// Turns numbers, driver results and calls into text for messages and JSON. Numbers go through
// std::to_chars, which ignores the locale, so the decimal mark stays a point. The call and JSON
// forms build on format_double and json_string, so a change to either shows in them too.
std::string format_double(double d)
{
    if (std::isnan(d)) return std::signbit(d) ? "-nan" : "nan";
    char buffer[64];
    // The longest shortest form of a double has 24 characters, as in -1.7976931348623157e+308, so
    // the buffer holds it.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
    return std::string(buffer, end);
}

Argument::Argument(double n) : number(n), text(format_double(n)) {}

std::string text_flavour_answer(double d)
{
    // Narrowing comes first because it can change the digits: 16777217 is written
    // "16777216.000000".
    const float f = static_cast<float>(d);
    if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    char buffer[64];
    // The largest float has 39 digits before the point, so with sign, point and six decimals it
    // takes 47 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

std::string format_value(const std::optional<host::Value>& v, bool raw, bool quote_texts)
{
    if (!v) return "-";
    switch (v->kind) {
    case host::catalogue::Kind::Int: return std::to_string(v->i);
    case host::catalogue::Kind::Double: return format_double(v->d);
    case host::catalogue::Kind::Text:
    case host::catalogue::Kind::Name: {
        // Written without quotes, which sets a null pointer apart from a quoted text.
        if (!v->text) return "(null)";
        const std::string text = raw ? std::string(v->text) : host::utf8_from_cp1252(v->text);
        return quote_texts ? "\"" + text + "\"" : text;
    }
    }
    return "?";
}

std::string format_call(const host::catalogue::Function& f, const std::vector<Argument>& args)
{
    std::string shown = f.name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Arguments beyond the function's own list are shown plainly instead of indexing past it.
        const bool text = i < f.args.size() && f.args[i] == host::catalogue::Kind::Text;
        shown += (i ? ", " : "") + (text ? json_string(args[i].text) : args[i].text);
    }
    return shown + ")";
}

std::string json_number(double d) { return std::isfinite(d) ? format_double(d) : json_string(format_double(d)); }

std::string json_version_member() { return "\"probe_version\": " + json_string(FICTIF_VERSION); }

void print_json_error(const std::string& message, std::ostream& out)
{
    out << "{\n  " << json_version_member() << ",\n  \"error\": " << json_string(message) << "\n}\n";
}

std::string json_string(const std::string& utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        // Bytes of 0x80 and above would be negative in a signed char and be taken for control
        // characters below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace fictif::probe
