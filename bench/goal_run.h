// What the Google Benchmark programs that hold a case to a goal against its
// baseline share: their command line (--check, then Google Benchmark's own
// options), a scratch folder of their own, and the best time of each case.
#ifndef FICTIF_BENCH_GOAL_RUN_H
#define FICTIF_BENCH_GOAL_RUN_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fictif::bench {

struct GoalRun {
    bool check = false;              // --check: a missed goal exits with status 1
    std::filesystem::path here;      // the program's folder, where the libraries are
    std::filesystem::path folder;    // an empty folder for this run's copies, named after the program
    std::map<std::string, std::vector<std::string>> options;  // the program's own options given, with their values
};

// Reads --check and the program's own options (each name with the number
// of values it takes), hands the other options to Google Benchmark and
// makes the run's folder under the system's temporary folder.
GoalRun start_goal_run(int argc, char** argv, const std::string& program,
                       const std::map<std::string, int>& own_options = {});

// Runs the registered cases: each one's best time per call in nanoseconds,
// over its repetitions, by its name without the suffixes Google Benchmark
// adds ("driver_stdea_read/real_time" is "driver_stdea_read").
std::map<std::string, double> best_times();

}  // namespace fictif::bench

#endif
