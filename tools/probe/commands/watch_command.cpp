// fictif-probe watch: a live panel of every channel of any driver, redrawn
// at a fixed rate, with a trace of each analog input's last seconds and keys
// to set an analog output and to switch a relay.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

#include "commands/number_words.h"
#include "commands/commands.h"
#include "cp1252.h"
#include "terminal/terminal.h"

namespace fictif::probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTraceWidth = 40;  // samples drawn, one character each
constexpr double kTraceSeconds = 8;

struct Channel {
    int number;
    std::string name;
};

// Every channel of each kind the driver names, from its int name operation
// (or, lacking it, its double one).
struct Channels {
    std::vector<Channel> analog_inputs, analog_outputs, binary_inputs, relays;
};

std::vector<Channel> named(const Driver& driver, const std::string& stem, const std::string& double_stem)
{
    std::vector<Channel> channels;
    const int count = driver.named_channel_count({"std" + stem, "c" + stem, "std" + double_stem, "c" + double_stem});
    for (int ch = 0; ch < count; ++ch) {
        std::string name;
        for (const auto& s : {"std" + double_stem, "std" + stem}) {
            if (s == "std" || !name.empty()) continue;
            if (const auto v = driver.call(s, {ch}); v && v->text) name = host::utf8_from_cp1252(v->text);
        }
        channels.push_back({ch, name});
    }
    return channels;
}

std::string text_of(const Driver& driver, const std::string& op)
{
    const auto v = driver.call(op, {});
    return v && v->text ? host::utf8_from_cp1252(v->text) : "";
}

std::optional<double> number_of(const Driver& driver, const std::string& op, int channel)
{
    const auto v = driver.call(op, {channel});
    if (!v) return std::nullopt;
    return v->number();
}

std::string shown(const std::optional<double>& v, const char* format = "%10.4f")
{
    if (!v) return std::string(10, ' ') + "-";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return buffer;
}

// Characters of a UTF-8 text.
std::size_t characters(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t n = characters(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

// A sparkline of `trace` from its lowest value (or 0) to its highest.
std::string sparkline(const std::deque<double>& trace)
{
    static const char* const kBars[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
    double lo = 0, hi = 0;
    for (const double v : trace)
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    std::string line;
    for (const double v : trace) {
        if (!std::isfinite(v) || hi <= lo) {
            line += std::isfinite(v) ? kBars[0] : " ";
            continue;
        }
        const int level = std::clamp(static_cast<int>((v - lo) / (hi - lo) * 7 + 0.5), 0, 7);
        line += kBars[level];
    }
    return line;
}

// What a key typed so far asks for: nothing, the number of an analog
// output, or a value for one.
struct Entry {
    enum class Step { None, Output, Value } step = Step::None;
    int output = 0;
    std::string typed;
    std::string message;  // the last action's outcome
};

}  // namespace

int run_watch(const Driver& driver, const std::vector<std::string>& words, std::ostream& err)
{
    int every_ms = 100;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        if (words[i] != "--every") {
            err << "fictif-probe: watch: unexpected argument '" << words[i] << "'\n";
            return kExitUsage;
        }
        const int ms = i + 1 < words.size() ? read_int(words[i + 1]).value_or(0) : 0;
        if (ms < 10 || ms > 10000) {
            err << "fictif-probe: watch: --every takes milliseconds from 10 to 10000\n";
            return kExitUsage;
        }
        every_ms = ms;
    }
    Channels channels{named(driver, "nea", "nead"), named(driver, "nsa", "nsad"), named(driver, "neb", "neb"),
                      named(driver, "nsb", "nsb")};
    const std::string title = text_of(driver, "stdtitre"), detail = text_of(driver, "stddetail");
    const std::size_t samples = std::max<std::size_t>(kTraceWidth, 1);
    const double trace_step = kTraceSeconds / samples;  // s between the samples a trace keeps
    std::map<int, std::deque<double>> traces;

    Terminal terminal;
    if (!terminal.ready()) {
        err << "fictif-probe: watch: needs a terminal (standard input and output)\n";
        return kExitUsage;
    }
    Entry entry;
    auto next_frame = Clock::now();
    auto next_trace = Clock::now();
    while (!Terminal::interrupted()) {
        const auto now = Clock::now();
        if (now >= next_trace) {
            for (const auto& c : channels.analog_inputs) {
                auto& trace = traces[c.number];
                trace.push_back(number_of(driver, "stdead", c.number).value_or(NAN));
                if (trace.size() > samples) trace.pop_front();
            }
            next_trace = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(trace_step));
        }
        if (now >= next_frame) {
            std::string s = title + "\n" + detail + "\n\n";
            const auto row = [&](const Channel& c, std::size_t width) { return "  " + std::to_string(c.number) + "  " + padded(c.name, width); };
            std::size_t width = 26;  // the names' column
            for (const auto* kind : {&channels.analog_inputs, &channels.analog_outputs, &channels.binary_inputs, &channels.relays})
                for (const auto& c : *kind) width = std::max(width, std::min<std::size_t>(characters(c.name), 60));
            const auto header = [&](const std::string& kind) { return padded(kind, width + 5); };
            if (!channels.analog_inputs.empty()) {
                s += header("Analog inputs") + "       ead      ea   last " + std::to_string(static_cast<int>(kTraceSeconds)) + " s\n";
                for (const auto& c : channels.analog_inputs)
                    s += row(c, width) + shown(number_of(driver, "stdead", c.number)) +
                         shown(number_of(driver, "stdea", c.number), "%8.0f") + "   " + sparkline(traces[c.number]) + "\n";
            }
            if (!channels.analog_outputs.empty()) {
                s.append("\n").append(header("Analog outputs (read back)")).append("      rsad     rsa\n");
                for (const auto& c : channels.analog_outputs)
                    s += row(c, width) + shown(number_of(driver, "stdrsad", c.number)) +
                         shown(number_of(driver, "stdrsa", c.number), "%8.0f") + "\n";
            }
            if (!channels.binary_inputs.empty()) {
                s.append("\n").append(header("Binary inputs")).append("      eb\n");
                for (const auto& c : channels.binary_inputs)
                    s += row(c, width) + shown(number_of(driver, "stdeb", c.number), "%8.0f") + "\n";
            }
            if (!channels.relays.empty()) {
                s.append("\n").append(header("Relays (read back)")).append("     rsb\n");
                for (const auto& c : channels.relays) {
                    const auto on = number_of(driver, "stdrsb", c.number);
                    s += row(c, width) + (!on ? "       -" : *on == 1 ? "      on" : *on == 0 ? "     off" : shown(on, "%8.0f")) + "\n";
                }
            }
            s += "\n";
            if (entry.step == Entry::Step::Output) s += "analog output number: " + entry.typed + "_   (Enter: done, Esc: cancel)\n";
            else if (entry.step == Entry::Step::Value) s += "analog output " + std::to_string(entry.output) + " in volts: " + entry.typed + "_   (Enter: write, Esc: cancel)\n";
            else s += "keys: a  set an analog output   0-9  switch that relay   q  quit\n";
            s += entry.message + "\n";
            terminal.draw(s);
            next_frame = now + std::chrono::milliseconds(every_ms);
        }

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(next_frame, next_trace) - Clock::now()).count();
        const auto key = terminal.key(static_cast<int>(std::max<long long>(wait, 0)));
        if (!key) continue;
        next_frame = Clock::now();  // show the key's effect at once
        const char k = *key;
        if (entry.step == Entry::Step::None) {
            if (k == 'q' || k == 'Q') break;
            if (k >= '0' && k <= '9') {
                const int relay = k - '0';
                const auto on = number_of(driver, "stdrsb", relay);
                if (relay >= static_cast<int>(channels.relays.size()) || !on) {
                    entry.message = "no relay " + std::to_string(relay);
                } else {
                    driver.call("stdsb", {relay, *on == 0 ? 1 : 0});
                    entry.message = "relay " + std::to_string(relay) + (*on == 0 ? " on" : " off");
                }
            } else if (k == 'a' || k == 'A') {
                if (channels.analog_outputs.empty()) entry.message = "no analog output";
                else if (channels.analog_outputs.size() == 1) entry = {Entry::Step::Value, 0, "", ""};
                else entry = {Entry::Step::Output, 0, "", ""};
            }
            continue;
        }
        if (k == 27) {
            entry = {};
        } else if (k == '\b') {
            if (!entry.typed.empty()) entry.typed.pop_back();
        } else if (k == '\n') {
            if (entry.step == Entry::Step::Output) {
                const auto n = read_int(entry.typed);
                if (n && *n >= 0 && *n < static_cast<int>(channels.analog_outputs.size())) entry = {Entry::Step::Value, *n, "", ""};
                else entry = {Entry::Step::None, 0, "", "no analog output " + entry.typed};
            } else {
                std::string typed = entry.typed;
                std::replace(typed.begin(), typed.end(), ',', '.');  // a decimal comma reads as a point
                const auto volts = read_double(typed);
                const int output = entry.output;
                entry = {};
                if (!volts) {
                    entry.message = "not a number: " + typed;
                } else {
                    const auto stored = driver.call("stdsad", {output, *volts});
                    entry.message = "analog output " + std::to_string(output) + " <- " + typed + (stored ? " (stored " + shown(stored->number(), "%.4f") + ")" : "");
                }
            }
        } else if (entry.typed.size() < 24 && ((k >= '0' && k <= '9') || k == '.' || k == ',' || k == '-' || k == '+' || k == 'e')) {
            entry.typed += k;
        }
    }
    return kExitOk;
}

}  // namespace fictif::probe
