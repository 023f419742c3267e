// fictif-probe watch: a live panel of every channel of any driver, redrawn
// at a fixed rate, for a student at a bench (watch_panel.h draws it), and
// keys to set an analog output, switch a relay and plot the analog inputs
// on more rows. It fits 80 x 24 and gives a larger terminal's room to the
// traces.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "commands/commands.h"
#include "driver/number_words.h"
#include "commands/watch_panel.h"
#include "fictif.h"
#include "terminal/screen_text.h"
#include "terminal/terminal.h"

namespace fictif::probe {
namespace {

using Clock = std::chrono::steady_clock;

// Kept apart from --every: redrawing faster or slower leaves the time scale of the traces as it
// is.
constexpr double kColumnSeconds = 0.2;  // a trace's column: 5 to the second

// What a key typed so far asks for: nothing, the number of an analog
// output, or a value for one.
struct Entry {
    // In None a key is a command. In Output and Value the keys build up `typed` until Enter or
    // Esc, so a digit no longer switches a relay and q no longer quits.
    enum class Step { None, Output, Value } step = Step::None;
    // An index into panel.outputs(), used in the Value step.
    int output = 0;
    std::string typed;
    std::string message;  // the last action's outcome
};

bool read_options(const std::vector<std::string>& words, WatchOptions& options, std::ostream& err)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Only looked at here. Each option that uses the value advances `i` itself, because --plot
        // may stand without one.
        const std::string* value = i + 1 < words.size() ? &words[i + 1] : nullptr;
        if (words[i] == "--plot") {
            // --plot: every analog input; --plot N: input N.
            const auto input = value ? read_int(*value) : std::nullopt;
            // A following word that starts with "--" is the next option, so "--plot --every 50"
            // plots all the inputs, while "--plot abc" is an error.
            if (value && value->rfind("--", 0) != 0 && (!input || *input < 0)) {
                err << "fictif-probe: watch: --plot takes an analog input's number, or nothing for all of them\n";
                return false;
            }
            // Whether the driver has such an input is not known yet; WatchPanel::read_names checks
            // it against the inputs it finds.
            options.view = input ? WatchView{WatchView::Kind::OneInput, *input} : WatchView{WatchView::Kind::AllInputs, 0};
            i += input ? 1 : 0;
        } else if (words[i] == "--every") {
            // A missing or unreadable value becomes 0, which the range test below then refuses
            // with the same message.
            const int ms = value ? read_int(*value).value_or(0) : 0;
            if (ms < 10 || ms > 10000) {
                err << "fictif-probe: watch: --every takes milliseconds from 10 to 10000\n";
                return false;
            }
            options.every_ms = ms;
            ++i;
        } else if (words[i] == "--range") {
            // The first comma separates the two numbers, so "0,5" means from 0 to 5 and decimals
            // need a point here.
            const auto comma = value ? value->find(',') : std::string::npos;
            const auto low = comma == std::string::npos ? std::nullopt : read_double(value->substr(0, comma));
            const auto high = comma == std::string::npos ? std::nullopt : read_double(value->substr(comma + 1));
            if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || !(*low < *high)) {
                err << "fictif-probe: watch: --range takes MIN,MAX, two numbers with MIN below MAX\n";
                return false;
            }
            options.low = low, options.high = high;
            ++i;
        } else {
            err << "fictif-probe: watch: unexpected argument '" << words[i] << "'\n";
            return false;
        }
    }
    return true;
}

// Empty when the call gave no result at all. A driver's "no answer" value comes through as an
// ordinary number, so callers compare it with FICTIF_INT_ERROR or FICTIF_DOUBLE_ERROR themselves.
std::optional<double> number_of(const Driver& driver, const std::string& op, int channel)
{
    const auto v = driver.call(op, {channel});
    if (!v) return std::nullopt;
    return v->number();
}

// Switches relay `relay` the other way from what it reads back, and says
// what it reads back after.
std::string switch_relay(const Driver& driver, const WatchPanel& panel, int relay)
{
    // The number comes from one digit key, so it is at least 0 and only the upper end needs a
    // test.
    if (relay >= static_cast<int>(panel.relays().size())) return std::string("no relay ").append(std::to_string(relay));
    const std::string name = WatchPanel::short_name(panel.relays()[static_cast<std::size_t>(relay)]);
    const auto on = number_of(driver, "stdrsb", relay);
    if (!on) return std::string("no read-back of ").append(name);
    // Without a known state there is no "other way" to switch to, so nothing is written.
    if (*on == FICTIF_INT_ERROR) return name + " gives no answer: not switched";
    // Any state but 0 counts as on and asks for off. From a read-back of 0 it asks for 1; if the
    // relay then reads 1, the message is its name and "on".
    const bool asked = *on == 0;
    driver.call("stdsb", {relay, asked ? 1 : 0});
    // The result shown comes from a second read-back rather than from the write, so a relay that
    // did not follow is reported as such.
    const auto after = number_of(driver, "stdrsb", relay);
    const std::string asked_word = asked ? "on" : "off";
    if (after && *after == (asked ? 1 : 0)) return name + ": " + asked_word;
    const std::string read = !after ? "nothing" : *after == FICTIF_INT_ERROR ? "no answer" : printed("%.0f", *after);
    return name + ": asked " + asked_word + ", reads back " + read;
}

// Writes `typed` to analog output `output`, and says what the device stored.
std::string set_output(const Driver& driver, const WatchPanel& panel, int output, const std::string& typed)
{
    // A copy, so that the message can repeat what was typed: "1,5" is written as 1.5 and shown as
    // "1,5".
    std::string number = typed;
    std::replace(number.begin(), number.end(), ',', '.');  // a decimal comma reads as a point
    const auto value = read_double(number);
    // Returns before the call, so a mistyped number leaves the output as it was.
    if (!value) return "not a number: " + typed;
    // `output` must be a valid index here; run_watch tests it just before calling.
    const auto& c = panel.outputs()[static_cast<std::size_t>(output)];
    const auto stored = driver.call("stdsad", {output, *value});
    const std::string unit = c.scale.symbol.empty() ? "" : " " + c.scale.symbol;
    std::string said = WatchPanel::short_name(c) + " <- " + typed + unit;
    if (!stored) return said;
    if (stored->number() == FICTIF_DOUBLE_ERROR) return said + " (no answer)";
    return said + " (stored " + printed("%.4f", stored->number()) + unit + ")";
}

}  // namespace

// A single loop does everything in turn: take the samples that are due, redraw if it is time, then
// wait for a key no longer than until the next of those. No other thread calls the driver, so a
// slow call delays the screen and the keys as well.
int run_watch(const Driver& driver, const std::vector<std::string>& words, std::ostream& err)
{
    WatchOptions options;
    // Options are read before the Terminal is made, so their errors are printed without it.
    if (!read_options(words, options, err)) return kExitUsage;
    WatchPanel panel(driver, options);

    Terminal terminal;
    if (!terminal.ready()) {
        err << "fictif-probe: watch: needs a terminal (standard input and output)\n";
        return kExitUsage;
    }
    Entry entry;
    const auto start = Clock::now();
    const auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };
    const auto at = [&](double s) { return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
    // Column n is due at n times 0.2 s: column 7 at 1.4 s. Multiplying avoids the drift of
    // repeated additions.
    const auto sample_time = [](long n) { return static_cast<double>(n) * kColumnSeconds; };
    // Built again at each drawing from the current `entry`, so it shows each character typed.
    const auto prompt = [&] {
        if (entry.step == Entry::Step::Output) return "analog output number: " + entry.typed + "_   (Enter: done, Esc: cancel)";
        if (entry.step == Entry::Step::Value)
            return panel.output_question(static_cast<std::size_t>(entry.output)) + ": " + entry.typed + "_   (Enter: write, Esc: cancel)";
        return std::string("keys: a  set an analog output   0-9  switch that relay   ") +
               (panel.has_inputs() ? "p  " + panel.next_view_words() + "   " : "") + "q  quit";
    };
    long next_sample = 0;
    auto next_frame = start;
    while (!Terminal::interrupted()) {
        // Held fixed for this turn, so the catch-up loop below has an end. If a turn took 0.6 s,
        // the three columns due are sampled one after the other, each under its own due time.
        const auto now = Clock::now();
        while (at(sample_time(next_sample)) <= now) panel.sample(sample_time(next_sample++));
        if (now >= next_frame) {
            // Names first: read_channels goes through the channel lists that this call refreshes.
            panel.read_names(seconds(now));
            panel.read_channels(seconds(now));
            terminal.draw(panel.screen(seconds(now), terminal.size(), prompt(), entry.message));
            // Counted from this frame, not from the planned one, so frames missed by a slow driver
            // are dropped instead of being drawn in a burst.
            next_frame = now + std::chrono::milliseconds(options.every_ms);
        }

        // Up to the nearer of the next frame and the next sample. It can be negative when one is
        // already due, hence the floor of 0 below.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(next_frame, at(sample_time(next_sample))) - Clock::now()).count();
        const auto key = terminal.key(static_cast<int>(std::max<long long>(wait, 0)));
        if (!key) continue;
        next_frame = Clock::now();  // show the key's effect at once
        const char k = *key;
        const auto& outputs = panel.outputs();
        if (entry.step == Entry::Step::None) {
            if (k == 'q' || k == 'Q') break;
            if (k >= '0' && k <= '9') {
                entry.message = switch_relay(driver, panel, k - '0');
            } else if (k == 'p' || k == 'P') {
                if (panel.has_inputs()) panel.next_view();
                else entry.message = "no analog input to plot";
            } else if (k == 'a' || k == 'A') {
                // With a single output there is nothing to choose, so the number question is
                // skipped.
                if (outputs.empty()) entry.message = "no analog output";
                else if (outputs.size() == 1) entry = {Entry::Step::Value, 0, "", ""};
                else entry = {Entry::Step::Output, 0, "", ""};
            }
            // Keeps a command key from also being taken as the first character of an entry.
            continue;
        }
        if (k == 27) {
            entry = {};
        } else if (k == '\b') {
            if (!entry.typed.empty()) entry.typed.pop_back();
        } else if (k == '\n') {
            if (entry.step == Entry::Step::Output) {
                const auto n = read_int(entry.typed);
                // On success the same `typed` field starts empty again, now for the value.
                if (n && *n >= 0 && *n < static_cast<int>(outputs.size())) entry = {Entry::Step::Value, *n, "", ""};
                else entry = {Entry::Step::None, 0, "", "no analog output " + entry.typed};
            } else {
                const int output = entry.output;
                // Copied before `entry` is cleared, which would empty the text; the clearing comes
                // first so that the outcome can be put in the fresh message.
                const std::string typed = entry.typed;
                entry = {};
                // Tested again because the list is read anew while the user types and may have
                // become shorter.
                if (output < static_cast<int>(outputs.size())) entry.message = set_output(driver, panel, output, typed);
                else entry.message = "no analog output " + std::to_string(output);
            }
        } else if (entry.typed.size() < 24 && ((k >= '0' && k <= '9') || k == '.' || k == ',' || k == '-' || k == '+' || k == 'e')) {
            // Only characters found in numbers, such as "-1.5e-3", get here, and at most 24 of
            // them. Whether they make a number is decided at Enter.
            entry.typed += k;
        }
    }
    return kExitOk;
}

}  // namespace fictif::probe
