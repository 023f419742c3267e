// The probe's commands. Each returns the process exit status.
#ifndef FICTIF_PROBE_COMMANDS_H
#define FICTIF_PROBE_COMMANDS_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace fictif::probe {

constexpr int kExitOk = 0;
constexpr int kExitFindings = 1;  // check: something does not hold
constexpr int kExitUsage = 2;     // bad input: the probe could not do what was asked

// Runs the calls `words` (OP ARG... OP ARG...) in order, one line each.
int run_calls(const Driver& driver, const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// Records readings over time while making writes at chosen times
// (record_command.cpp): `words` are the options and calls after LIB.
int run_record(const Driver& driver, const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// A live panel of every channel in the terminal, with keys to change the
// outputs (watch_command.cpp): `words` are the options after LIB.
int run_watch(const Driver& driver, const std::vector<std::string>& words, std::ostream& err);

// A summary of a driver's trace file, and its timeline as SVG
// (trace_command.cpp): `words` are FILE and the options. Runs no driver.
int run_trace(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// The conformance report, made by workers (the probe run again with
// `arguments`, its own command line) that each check topics of it; also
// as JUnit XML into the file `junit`, unless "".
int run_check(const std::vector<std::string>& arguments, bool json, const std::string& junit, double timeout_seconds,
              std::ostream& out);

// What a check covers.
struct CheckOptions {
    bool host_profile = false;      // the functions and their aliases only, not the class's symbols
    bool exercise_outputs = false;  // calls that write an output may be made
    bool hostile_outputs = false;   // any value to any output, hostile ones too (a simulated device)
    // Values an analog output may be set to, in the unit of sad (besides
    // what it read back at the start); none when min > max.
    double output_min = 1, output_max = 0;
    bool allow_no_answer = false;  // a device that gives no answer (not attached) passes
    double slow_ms = 5;            // a call slower than this is a finding
    // Two readings of an input agree when they differ by at most
    // absolute + relative × the larger magnitude; 0, 0: exactly.
    double absolute_tolerance = 0, relative_tolerance = 0;
    double timeout_seconds = 2;
};

// In a worker: checks the topics from where `state` says on, and reports
// each finding to the probe. The check unloads and loads the driver again
// (`loaded`, from `path`) for one of its topics.
struct CheckState;
void run_check_topics(std::optional<Driver>& loaded, const std::string& path, const CheckState& state,
                      const CheckOptions& options);

}  // namespace fictif::probe

#endif
