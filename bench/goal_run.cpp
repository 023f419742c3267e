// The shared start and run of the benchmarks held to a goal.
#include "goal_run.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dynamic_library.h"

namespace fictif::bench {
namespace {

// Outlives the single ReportRuns calls: the library may report a case's repetitions in several
// batches, so the minimum is kept in a member and not per call.
class BestTimes : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and stddev; a
            // small stddev taken as a time would win the minimum.
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            // Without a slash, find gives npos and substr keeps the whole name. Cases that differ
            // only after the first slash share one entry.
            name = name.substr(0, name.find('/'));
            // The value is in the case's own time unit, so it is nanoseconds only while cases keep
            // kNanosecond, the default.
            const double ns = run.GetAdjustedRealTime();
            const auto seen = best.find(name);
            best[name] = seen == best.end() ? ns : std::min(seen->second, ns);
        }
    }
    std::map<std::string, double> best;
};

}  // namespace

GoalRun start_goal_run(int argc, char** argv, const std::string& program, const std::map<std::string, int>& own_options)
{
    GoalRun run;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const auto own = own_options.find(argv[i]);
        if (!std::strcmp(argv[i], "--check")) {
            run.check = true;
        } else if (own != own_options.end() && i + own->second < argc) {
            std::vector<std::string>& values = run.options[own->first];
            // With "--calls 1000 empty" at i = 1 and a count of 2, this stores argv[2] and
            // argv[3], and i moves on to 3. With too few values left, the option goes to the rest
            // instead.
            values.assign(argv + i + 1, argv + i + 1 + own->second);
            i += own->second;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    run.here = host::program_directory();
    // The process id keeps simultaneous runs apart. Removing the folder is left to the caller.
    run.folder = std::filesystem::temp_directory_path() / ("fictif_" + program + "." + std::to_string(getpid()));
    std::filesystem::create_directories(run.folder);
    return run;
}

std::map<std::string, double> best_times()
{
    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.best;
}

}  // namespace fictif::bench
