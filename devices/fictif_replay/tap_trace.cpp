// A tap's trace: a line per call, "time,process,thread,function,arguments,
// result,duration_us", with the arguments and results in the trace's exact
// forms (exact_text.h). Each reading answers the results recorded for its
// channel, whatever flavour the host called; the names, the title and the
// detail are the results of their calls. Events and calls of other
// functions are left out.
#include <cstdint>

#include "cp1252_table.h"
#include "csv_fields.h"
#include "exact_text.h"
#include "function_names.h"
#include "number_text.h"
#include "settings.h"
#include "tap_trace.h"

namespace replay {
namespace {

// A Windows-1252 text as UTF-8, for the kit's channel description.
std::string utf8_of(const char* bytes)
{
    std::string out;
    for (const char* p = bytes; *p; ++p) {
        const char32_t u = fictif::kit::cp1252_code_point(static_cast<unsigned char>(*p));
        if (u == 0) out += '?';
        else if (u < 0x80) out += static_cast<char>(u);
        else if (u < 0x800) out += static_cast<char>(0xC0 | u >> 6), out += static_cast<char>(0x80 | (u & 0x3F));
        else {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// A number as the trace writes one: an int, an exact double, or a quoted
// text the host gave or was given ('2.5').
bool number_in(const std::string& field, double& value)
{
    if (field.starts_with('\'')) {
        char text[1100];
        bool is_null = false;
        if (!fictif::kit::read_quoted_text(field, text, sizeof text, is_null) || is_null) return false;
        fictif::parse_number_text(text, value);
        return true;
    }
    return fictif::kit::read_exact_number(field, value);
}

// The channel a call's first argument gives, as the interface converts it.
bool channel_in(const std::string& arguments, int& channel)
{
    std::string first = arguments;
    if (first.starts_with('\'')) {
        const auto end = first.find("' ", 1);
        if (end != std::string::npos) first = first.substr(0, end + 1);
    } else if (const auto space = first.find(' '); space != std::string::npos) {
        first = first.substr(0, space);
    }
    double value = 0;
    if (!number_in(first, value)) return false;
    if (!(value > -1) || value >= 2147483648.0) return false;  // NaN, negative or out of range: no channel
    channel = static_cast<int>(value);
    return true;
}

// Seconds since 1970 with six decimals, as whole seconds and microseconds.
bool micros_in(const std::string& field, std::int64_t& micros)
{
    const auto point = field.find('.');
    long long seconds = 0, fraction = 0;
    if (point == std::string::npos || field.size() - point != 7 ||
        !fictif::kit::read_integer(field.substr(0, point), seconds) ||
        !fictif::kit::read_integer(field.substr(point + 1), fraction) || seconds < 0 || fraction < 0) {
        return false;
    }
    micros = seconds * 1000000 + fraction;
    return true;
}

}  // namespace

bool read_tap_trace(std::string_view text, const std::string& file_name, Recording& out, std::string& problem)
{
    std::int64_t first = -1;
    const auto fail = [&](int line, const std::string& what) {
        problem = file_name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    const bool read = for_each_line(text, [&](int number, std::string_view line) {
        if (number == 1 || line.empty()) return true;
        const auto fields = csv_fields(line, ',');
        if (fields.size() != 7) return fail(number, std::to_string(fields.size()) + " fields, not the trace's 7");
        if (fields[3] == "event") return true;
        const auto named = named_function(fields[3]);
        if (!named) return true;  // a function the replay does not answer
        std::int64_t micros = 0;
        if (!micros_in(fields[0], micros)) return fail(number, "the time '" + fields[0] + "' is not the trace's");
        if (first < 0) first = micros;
        const double t = static_cast<double>(micros - first) / 1e6;
        const std::string& arguments = fields[4];
        const std::string& result = fields[5];
        const bool answered = result != "no answer";
        // The texts: the device's and the channels' names.
        if (named->op == Op::titre || named->op == Op::detail) {
            char bytes[1100];
            bool is_null = false;
            if (fictif::kit::read_quoted_text(result, bytes, sizeof bytes, is_null) && !is_null)
                (named->op == Op::titre ? out.title : out.detail) = utf8_of(bytes);
            return true;
        }
        int channel = 0;
        if (!channel_in(arguments, channel)) return true;  // a channel no kind has
        const auto name = [&](Kind kind, bool preferred) {
            char bytes[1100];
            bool is_null = false;
            if (fictif::kit::read_quoted_text(result, bytes, sizeof bytes, is_null) && !is_null && bytes[0])
                name_channel(out, kind, channel, utf8_of(bytes), preferred);
        };
        double value = 0;
        const bool numeric = answered && number_in(result, value);
        const auto sample = [&](Reading reading, double error) {
            // An error value is no answer: of a channel the device lacks,
            // which it does not make a channel, or of one that failed.
            const bool real = numeric && value != error;
            add_sample(out, reading, channel, t, real ? std::optional<double>(value) : std::nullopt, real);
        };
        const auto write = [&](Kind kind, double error) {
            if (numeric && value != error) count_channel(out, kind, channel);
        };
        switch (named->op) {
        case Op::ea: sample(ea, 777); break;
        case Op::ead: sample(ead, -777); break;
        case Op::eb: sample(eb, 777); break;
        case Op::rsa: sample(rsa, 777); break;
        case Op::rsad: sample(rsad, -777); break;
        case Op::rsb: sample(rsb, 777); break;
        case Op::sa: write(analog_output, 777); break;
        case Op::sad: write(analog_output, -777); break;
        case Op::sb: break;  // answers its value whatever the channel
        case Op::nea: name(analog_input, false); break;
        case Op::nead: name(analog_input, true); break;
        case Op::nsa: name(analog_output, false); break;
        case Op::nsad: name(analog_output, true); break;
        case Op::neb: name(binary_input, false); break;
        case Op::nsb: name(relay, false); break;
        default: break;
        }
        return true;
    });
    if (!read) return false;
    finish(out);
    return true;
}

}  // namespace replay
