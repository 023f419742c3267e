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

// The students' Lua folder, as fictif-new-driver --lua writes it
// (new_experiment_command.cpp): `words` are NAME, DIR and the options.
// Runs no driver.
int run_new_experiment(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// Edits the [faults] section of a driver's settings file (fault_command.cpp):
// `words` are LIB and the options. Runs no driver.
int run_fault(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// The conformance report, made by workers (the probe run again with
// `arguments`, its own command line) that each check topics of it; also
// as JUnit XML into the file `junit`, unless "".
int run_check(const std::vector<std::string>& arguments, bool json, const std::string& junit, double timeout_seconds,
              std::ostream& out);

}  // namespace fictif::probe

#endif
