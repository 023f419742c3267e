// fictif-probe: a host program for driver libraries with the fictif
// interface. It loads a library by path and calls its exports by name,
// knowing each export's signature from its name.
#include <iostream>
#include <string>
#include <vector>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include <optional>

#include "check/check_options.h"
#include "check/check_state.h"
#include "check/topics.h"
#include "driver/number_words.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "driver/driver.h"
#include "dynamic_library.h"
#include "driver/format.h"
#include "isolation/isolation.h"
#include "commands/panel.h"
#include "isolation/supervisor.h"
#include "terminal/console_stream.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace {

using namespace fictif::probe;

// Reads the command line into options and bare words, picks a command from the first word, and
// runs it. The commands that load a driver go through the program twice: the first process starts
// a worker with the same arguments, and the worker parses them again, loads the library and does
// the work. A report channel among the options is what tells the worker from the first process.
// Errors in the input print a message and give back the status that main returns, so parsing stops
// at the first one.
const char kUsage[] =
    "usage: fictif-probe [show] [--raw] [--json] [LIB]\n"
    "       fictif-probe call LIB OP [ARG...] [OP [ARG...]]...\n"
    "       fictif-probe check [--json] [--profile host|full] [--exercise-outputs\n"
    "                          [--output-range MIN,MAX] [--hostile-outputs]\n"
    "                          [--exact-outputs]]\n"
    "                          [--allow-no-answer] [--slow MS] [--tolerance ABS[,REL]]\n"
    "                          [--junit FILE] [LIB]\n"
    "       fictif-probe record LIB [--every MS] --for S [--csv FILE] [--svg FILE]\n"
    "                    [--csv-style plain|excel-fr] [--digits N] [--title TEXT]\n"
    "                    [--x-label TEXT] [--y-label TEXT] [--mark x=T|y=V]...\n"
    "                    [OP ARG...]... [then OP ARG... at T]...\n"
    "       fictif-probe watch LIB [--every MS] [--range MIN,MAX] [--plot [N]]\n"
    "       fictif-probe trace FILE [--svg FILE]\n"
    "       fictif-probe new-experiment NAME DIR [--analog-inputs N] [--analog-outputs N]\n"
    "                    [--binary-inputs N] [--relays N] [--driver FILE]\n"
    "       fictif-probe fault LIB [--delay MS] [--jitter MS] [--no-answer OP[:CH],...]\n"
    "                    [--no-answer-every N] [--down|--up] [--clear]\n"
    "  options of every command: [--timeout SECONDS]\n"
    "\n"
    "  show    the device panel: the device texts, then each channel's names and\n"
    "          its reading (inputs) or read-back (outputs) in every flavour; when\n"
    "          a call gave no answer, the device's message (its stddetail then)\n"
    "  call    calls exports in order, in one process, so that state carries\n"
    "          from one call to the next; one line per call\n"
    "  check   whether LIB keeps the interface: its channels, exports, aliases,\n"
    "          calling conventions, texts, inputs, outputs, error values, threads,\n"
    "          reloads, timing; exit status 0 only when every finding holds. A\n"
    "          device that names no channel while its detail says why, or that\n"
    "          answers no call of a kind, fails (the report quotes stddetail), and\n"
    "          so does a NaN answer\n"
    "  record  makes the writes among the OPs at t = 0 and each 'then' group at\n"
    "          T s; samples the readings among them (default: every analog\n"
    "          input) every MS ms (default 100) for S s; CSV on the standard\n"
    "          output unless --csv or --svg (a plot) is given; excel-fr: \";\",\n"
    "          decimal commas, a byte-order mark, N (default 6) significant digits\n"
    "  watch   a live panel of every channel, redrawn every MS ms (default 100),\n"
    "          each reading in the unit its name gives, with traces from MIN to\n"
    "          MAX (default: the range a name gives) and the device's message\n"
    "          when a call gave no answer; keys: a sets an analog output, 0-9\n"
    "          switches a relay, p plots the analog inputs on more rows (all,\n"
    "          then each, then the panel again), q quits; --plot starts with\n"
    "          the plot of every analog input, --plot N with input N's\n"
    "  trace   summarises FILE, the trace a driver wrote (<driver>.trace.csv):\n"
    "          calls per function, rate, threads, no answers, the slowest calls,\n"
    "          the link's events; --svg writes a timeline of the calls\n"
    "  new-experiment  makes DIR, a new folder for students: the scripted\n"
    "          driver beside the probe (fictif_lua) copied as NAME's driver, a\n"
    "          starting script NAME.lua with N channels of each kind (default 3\n"
    "          analog inputs, 1 analog output, 2 binary inputs, 4 relays) and a\n"
    "          README that says how to run the probe on it; --driver copies\n"
    "          FILE instead\n"
    "  fault   edits the [faults] section of LIB's settings file (<driver>.ini\n"
    "          beside it), which the driver applies while the host runs: every\n"
    "          reading and write waits --delay MS, plus up to --jitter MS; the\n"
    "          operations of --no-answer (ead:1,eb: an operation, maybe of one\n"
    "          channel) give no answer, and so does every Nth call with\n"
    "          --no-answer-every N and every call with --down (--up ends it);\n"
    "          --clear removes every fault first; with no option, shows them.\n"
    "          The driver's detail says a fault is on\n"
    "\n"
    "  LIB     the driver library (default: the one installed with the probe)\n"
    "  --raw   print texts as the library's Windows-1252 bytes\n"
    "  --json  print the panel or the report as JSON\n"
    "  --profile host   check only what a host resolves: every function and its\n"
    "          decorated name (full, the default: also the DllClass symbols)\n"
    "  --exercise-outputs  also check the calls that write outputs and relays;\n"
    "          without it, check calls none of them. It reads every output back\n"
    "          first, writes only those that answered, and only with the value read\n"
    "          back (or nonexistent channels), then puts them all back. A write\n"
    "          answers what the output stores, the read-back gives that, writing\n"
    "          it back changes nothing, and a value within --output-range is stored\n"
    "          within the output's resolution (a converter's step, a float32)\n"
    "  --output-range MIN,MAX  analog outputs may also be set to values from MIN\n"
    "          to MAX (volts, as sad takes them)\n"
    "  --hostile-outputs  any value to any output, hostile ones too (NaN, 1e300):\n"
    "          for a simulated device only\n"
    "  --exact-outputs  an analog output stores exactly what it is asked\n"
    "  --allow-no-answer  a device that gives no answer passes (not attached)\n"
    "  --slow MS        a call slower than MS milliseconds is a finding (default 5):\n"
    "          each topic's, and of one reading made 1,000 times in a row, how\n"
    "          many, how often and how long (a few are timed again)\n"
    "  --read-only      what check does without --exercise-outputs\n"
    "  --tolerance ABS[,REL]  two readings of an input agree when they differ by\n"
    "          at most ABS + REL x the larger (live inputs); default exactly\n"
    "  --junit FILE     also write the check's findings to FILE as JUnit XML\n"
    "  --timeout SECONDS\n"
    "          how long a driver call may take before it counts as hung (default 2);\n"
    "          a call that crashes or hangs is reported by name and exits 1\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done, 1 check found faults, 2 bad input (no such library,\n"
    "unknown export, wrong arguments, a folder new-experiment cannot make).\n";

// The first words that name a command; any other first word is a LIB.
const std::vector<std::string> kCommands = {"show", "call", "check", "record", "watch", "trace", "new-experiment", "fault"};

// Where the library built or installed with the probe may be: beside it,
// or (not on Windows) in ../lib.
#ifdef _WIN32
const char kDefaultPlaces[] = "beside the probe";
#else
// Used only in the message for a missing LIB, so it has to name the same places that
// default_library searches.
const char kDefaultPlaces[] = "beside the probe and in ../lib";
#endif

// That library; nothing when it is in neither place.
std::string default_library()
{
    // The order matters: the first place that has the file wins, so a library beside the program
    // is taken before one in ../lib.
    std::vector<std::string> places = {fictif::host::beside_program(FICTIF_LIBRARY_FILE)};
#ifndef _WIN32
    // The path is built by joining adjacent literals, so FICTIF_LIBRARY_FILE has to be a string
    // literal, not a variable.
    places.push_back(fictif::host::program_directory() + "/../lib/" FICTIF_LIBRARY_FILE);
#endif
    for (const auto& place : places) {
        std::error_code error;
        // With an error_code, exists does not throw: a place that cannot be examined counts as one
        // without the file, and the search goes on.
        if (std::filesystem::exists(fictif::host::native_path(place), error)) return place;
    }
    // main tests for this empty path and turns it into a usage error.
    return "";
}

// Whether the output asked for is JSON: bad input then also gets a JSON
// error object on standard output.
bool json_wanted = false;

// Returns the exit status rather than ending the process, so a caller can write "return
// bad_input(...)". The hint is printed as it is and must bring its own newline. The JSON object
// carries the message but not the hint.
int bad_input(const std::string& message, const char* hint = "")
{
    std::cerr << "fictif-probe: " << message << "\n" << hint;
    if (json_wanted) print_json_error(message, std::cout);
    return kExitUsage;
}

int usage_error(const std::string& message) { return bad_input(message, "(fictif-probe --help for usage)\n"); }

}  // namespace

// Works in a fixed order: parse the arguments, refuse options that do not go together, settle the
// command and the library, then either start a worker or, in the worker, load the driver and run
// the command.
int main(int argc, char** argv)
{
#ifndef _WIN32
    // A reader that stops early (`fictif-probe show | head -1`) closes the
    // pipe: the writes after it fail and the command ends as it would have,
    // with its own status and no word on the standard error. The worker,
    // started from here, inherits this.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    use_console_output();
    const std::vector<std::string> arguments = command_line_arguments(argc, argv);
    // Looked up before the parsing loop, so that an error in an option standing before --json is
    // still reported as JSON. The variable json is set apart from this, only where the loop
    // accepts --json as an option.
    json_wanted = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    std::vector<std::string> words;
    bool raw = false, json = false;
    bool options_end = false;
    double timeout = isolation::kDefaultTimeoutSeconds;
    // Left empty in the process the user starts; that emptiness, tested after parsing, is what
    // sends it to start a worker instead of loading the driver.
    std::optional<std::intptr_t> report_channel;  // set in a worker
    CheckState check_state;
    CheckOptions check_options;
    bool read_only = false;
    std::string junit;
    // Counts by index because value_of moves i on when an option's value is the next word.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A reference to the option's own word: it stays on that word after value_of has advanced
        // i, so messages such as "bad " + a name the option, not its value.
        const std::string& a = arguments[i];
        // An option's value: "--timeout 0.5" or "--timeout=0.5".
        const auto value_of = [&](const std::string& option) -> std::optional<std::string> {
            // "--junit=" gives an empty string, not nothing, so a caller that needs text has to
            // test for both.
            if (a.rfind(option + "=", 0) == 0) return a.substr(option.size() + 1);
            // Takes the next word whatever it looks like: in "--junit --json" the file is named
            // "--json". An option that is the last word has no value and gives nothing.
            if (a == option && i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        // After "call LIB", every word is an export or an argument ("-1" too),
        // but --help, which no export or argument is: "record LIB --help"
        // asks for the usage as "record --help" does.
        const bool in_call = a != "--help" &&
                             ((!words.empty() &&
                               (words[0] == "call" || words[0] == "record" || words[0] == "watch" || words[0] == "trace" ||
                                words[0] == "fault") &&
                               words.size() >= 2) ||
                              (!words.empty() && words[0] == "new-experiment"));
        // Only a leading "--" makes an option, so "-1" is a word anywhere. In "call --timeout 1
        // LIB --raw", --timeout is still an option because words holds just "call", while --raw
        // comes after LIB and is passed on as a word. For new-experiment this starts right after
        // the command's name.
        if (options_end || in_call || a.rfind("--", 0) != 0) {
            words.push_back(a);
        } else if (a == "--") {
            // The marker itself is dropped. From here on even "--help" or a second "--" is a plain
            // word.
            options_end = true;
        } else if (a == "--help") {
            std::cout << kUsage;
            return kExitOk;
        } else if (a == "--version") {
            std::cout << "fictif-probe " FICTIF_VERSION "\n";
            return kExitOk;
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--timeout" || a.rfind("--timeout=", 0) == 0) {
            const auto v = value_of("--timeout");
            const auto seconds = v ? read_double(*v) : std::nullopt;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // along with zero, negative and too large values.
            if (!seconds || !(*seconds > 0 && *seconds <= 86400)) return usage_error("--timeout takes a number of seconds, more than 0");
            timeout = *seconds;
        } else if (a == "--junit" || a.rfind("--junit=", 0) == 0) {
            const auto v = value_of("--junit");
            if (!v || v->empty()) return usage_error("--junit takes the file to write the report to");
            junit = *v;
        } else if (a == "--read-only") {
            // Kept only to detect the contradiction with --exercise-outputs after the loop; it
            // changes no check option.
            read_only = true;  // what check does unless --exercise-outputs
        } else if (a == "--exercise-outputs") {
            check_options.exercise_outputs = true;
        } else if (a == "--hostile-outputs") {
            check_options.hostile_outputs = true;
        } else if (a == "--exact-outputs") {
            check_options.exact_outputs = true;
        } else if (a == "--allow-no-answer") {
            check_options.allow_no_answer = true;
        } else if (a == "--output-range" || a.rfind("--output-range=", 0) == 0) {
            const auto v = value_of("--output-range");
            // For "0,10" the comma is at 1, giving "0" and "10". A missing value and a missing
            // comma both end as npos, which leaves low and high empty and is refused below.
            const auto comma = v ? v->find(',') : std::string::npos;
            const auto low = comma != std::string::npos ? read_double(v->substr(0, comma)) : std::nullopt;
            const auto high = comma != std::string::npos ? read_double(v->substr(comma + 1)) : std::nullopt;
            // The finite tests come before the comparison, since NaN would slip through *low >
            // *high. MIN equal to MAX is accepted.
            if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || *low > *high)
                return usage_error("--output-range takes MIN,MAX, finite numbers with MIN at most MAX");
            check_options.output_min = *low;
            check_options.output_max = *high;
        } else if (a == "--slow" || a.rfind("--slow=", 0) == 0) {
            const auto v = value_of("--slow");
            const auto ms = v ? read_double(*v) : std::nullopt;
            // The same NaN-proof form as for --timeout, and the same upper limit, expressed in
            // milliseconds.
            if (!ms || !(*ms > 0 && *ms <= 86400e3)) return usage_error("--slow takes a number of milliseconds, more than 0");
            check_options.slow_ms = *ms;
        } else if (a == "--profile" || a.rfind("--profile=", 0) == 0) {
            const auto v = value_of("--profile");
            if (!v || (*v != "host" && *v != "full")) return usage_error("--profile is host or full");
            check_options.host_profile = *v == "host";
        } else if (a == "--tolerance" || a.rfind("--tolerance=", 0) == 0) {
            const auto v = value_of("--tolerance");
            const auto comma = v ? v->find(',') : std::string::npos;
            // With "0.01" there is no comma, so substr(0, npos) takes the whole text and the
            // relative part becomes 0. With "0.01,0.001" the comma is at 4 and the relative part
            // is read from position 5. The next line may dereference v because a comma can only
            // have been found in a value that exists.
            const auto absolute = v ? read_double(v->substr(0, comma)) : std::nullopt;
            const auto relative = comma == std::string::npos ? std::optional<double>(0) : read_double(v->substr(comma + 1));
            if (!absolute || !relative || !(*absolute >= 0) || !(*relative >= 0) || std::isinf(*absolute) || std::isinf(*relative))
                return usage_error("--tolerance takes ABS or ABS,REL, numbers of 0 or more");
            check_options.absolute_tolerance = *absolute;
            check_options.relative_tolerance = *relative;
        } else if (const auto channel = value_of(isolation::kReportOption)) {
            // Starting at -1 makes the test below catch input that sets no number: for an empty or
            // overflowing value from_chars leaves this untouched, and a negative value is refused.
            // Text after the digits, as in "12x", is refused because the pointer stops short of
            // the end.
            long long value = -1;
            const auto end = channel->data() + channel->size();
            if (std::from_chars(channel->data(), end, value).ptr != end || value < 0) return usage_error("bad " + a);
            report_channel = static_cast<std::intptr_t>(value);
        } else if (const auto text = value_of(isolation::kCheckStateOption)) {
            // State passed on the command line by the supervising side; text that does not decode
            // ends the worker with a usage error instead of running on the default state.
            const auto state = decode_state(*text);
            if (!state) return usage_error("bad " + a);
            check_state = *state;
        } else {
            // Also reached by a worker option that is the last word, since value_of then gives
            // nothing and its branch is not taken.
            return usage_error("unknown option " + a);
        }
    }

    if (read_only && check_options.exercise_outputs) return usage_error("--read-only and --exercise-outputs contradict each other");
    // A range counts as given when its minimum is at most its maximum, which --output-range has
    // already made sure of for the values it stores.
    if (!check_options.exercise_outputs &&
        (check_options.hostile_outputs || check_options.exact_outputs || check_options.output_min <= check_options.output_max))
        return usage_error("--output-range, --hostile-outputs and --exact-outputs are for --exercise-outputs");
    // Copied after the loop so that the default is passed on too when --timeout is absent.
    check_options.timeout_seconds = timeout;

    std::string command = "show";
    // A command's name is tried before a file's, so a library called "call" in the current folder
    // has to be given as "./call". Once the name is removed, words begins with the command's own
    // first argument.
    if (!words.empty() && std::find(kCommands.begin(), kCommands.end(), words[0]) != kCommands.end()) {
        command = words[0];
        words.erase(words.begin());
    } else if (std::error_code error; !words.empty() && !std::filesystem::exists(fictif::host::native_path(words[0]), error)) {
        // The first word is neither a command nor an existing path. A LIB given after "show" or
        // "check" is not tested here; if it is missing, loading it fails later.
        std::string known;
        for (const auto& c : kCommands) known += (known.empty() ? "" : ", ") + c;
        return usage_error("unknown command '" + words[0] + "', and no such file (commands: " + known + ")");
    }
    if (command == "trace") return run_trace(words, std::cout, std::cerr);  // a file, no driver
    // Returns before the worker branch, as the commands around it do, so it runs in the process
    // the user started.
    if (command == "new-experiment") return run_new_experiment(words, std::cout, std::cerr);
    if (command == "fault") return run_fault(words, std::cout, std::cerr);  // a file, no driver
    std::string path;
    if (command == "call" || command == "record" || command == "watch") {
        if (words.empty()) return usage_error(command + ": name the library, then the exports to call");
        path = words[0];
        // Leaves just the exports and their arguments, which is what the run functions for these
        // commands are given.
        words.erase(words.begin());
        // Reached when --json stands before LIB; after LIB it would have been kept as a word.
        if (json) return usage_error("--json is for show and check");
        if (!junit.empty()) return usage_error("--junit is for check");
    } else {
        if (words.size() > 1) return usage_error("unexpected argument '" + words[1] + "'");
        path = words.empty() ? default_library() : words[0];
        if (path.empty()) return usage_error(std::string("no LIB given; looked for " FICTIF_LIBRARY_FILE " ") + kDefaultPlaces);
    }

    // The probe runs no driver code itself: a worker does, and the probe
    // reports a crash or a hang in it.
    if (!report_channel) {
        // Gets the arguments as they came, not check_options: a worker parses them again for
        // itself.
        if (command == "check") return run_check(arguments, json, junit, timeout, std::cout);
        // The hidden options go before the user's arguments, so the worker's parser meets them
        // before "call LIB" turns all later words into plain ones.
        const WorkerEnd end = run_worker({}, arguments, timeout);
        // Passes the worker's status through, so bad input found in the worker ends the probe with
        // the same status.
        if (end.fault.empty()) return end.exit_status;
        std::cerr << "fictif-probe: " << end.fault << "\n";
        return kExitFindings;
    }
    // Has to come before loading, because loading a library already runs its initialisers, which
    // can crash or hang like any call.
    isolation::start_worker(*report_channel, timeout);
    // An optional, so that the driver can be created inside one guard and destroyed inside
    // another, at points chosen here rather than at the end of main.
    std::optional<Driver> loaded;
    {
        // The inner block limits this guard to loading; the text names the step for a report of a
        // fault.
        const isolation::GuardedCall guard("loading " + path);
        loaded.emplace(path);
    }
    // Wrapped in a lambda so that every return inside it, errors included, still passes through
    // the flush and the guarded unloading below.
    const int status = [&] {
        const Driver& driver = *loaded;
        if (!driver.loaded()) {
            return bad_input(explain_load_failure(path, driver.library()));
        }
        if (command == "call") return run_calls(driver, words, std::cout, std::cerr);
        if (command == "record") return run_record(driver, words, std::cout, std::cerr);
        if (command == "watch") return run_watch(driver, words, std::cerr);
        // Only for show and check; the other commands have returned by now, and unknown exports
        // are theirs to handle.
        if ((command == "show" || command == "check") && !driver.has_any_export()) {
            return bad_input(path + " exports none of the driver interface");
        }
        if (command == "check") {
            isolation::report({"library", driver.loaded_path()});
            // Receives the optional itself, not the reference taken above, and driver is not used
            // after this call. Keep it so: replacing or resetting the optional's content would
            // leave the reference dangling.
            run_check_topics(loaded, path, check_state, check_options);
            // Says only that the topics were run, not that the findings hold. The status the user
            // sees is the one run_check returns in the first process.
            return kExitOk;
        }
        if (json) show_panel_json(driver, std::cout);
        else show_panel(driver, raw, std::cout);
        return kExitOk;
    }();
    // Done before unloading, so that output still in the buffer is not lost if the library crashes
    // the process while it is being unloaded.
    std::cout.flush();
    const isolation::GuardedCall guard("unloading " + path);
    // Destroys the driver while the guard is alive. Left to the end of main, the guard, declared
    // later, would be destroyed first and the unloading would run without it.
    loaded.reset();
    return status;
}
