// The call costs on Linux, with Google Benchmark: every operation, its empty
// baseline, the plain peers and the input-growth cases, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "cases.h"
#include "options.h"

using namespace fictif::bench;

namespace {

// Gathers each case's time per call for the table of ratios: the best of
// its repetitions, the one least disturbed by the rest of the machine.
class Collector : public benchmark::BenchmarkReporter {
public:
    explicit Collector(const std::vector<Case>& cases) : cases_(cases) {}
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            for (const Case& c : cases_) {
                if (c.name != run.benchmark_name()) continue;
                const double ns = run.GetAdjustedRealTime();
                auto seen = std::find_if(results.begin(), results.end(), [&](const Result& r) { return r.name == c.name; });
                if (seen == results.end()) results.push_back({c.name, c.baseline, ns, c.characters, c.also});
                else seen->ns = std::min(seen->ns, ns);
            }
        }
    }
    std::vector<Result> results;

private:
    const std::vector<Case>& cases_;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options = read_options(argc, argv);
    int rest_count = static_cast<int>(options.rest.size());
    benchmark::Initialize(&rest_count, options.rest.data());
    std::string error;
    const std::vector<Case> cases = all_cases(options.libraries, error);
    if (cases.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const Case& c : cases) {
        const std::uint64_t batch = c.characters >= 10000 ? 1 : 100;
        benchmark::RegisterBenchmark(c.name.c_str(), [&c, batch](benchmark::State& state) {
            while (state.KeepRunningBatch(static_cast<benchmark::IterationCount>(batch))) c.run(batch);
        })->Unit(benchmark::kNanosecond);
    }
    Collector collector(cases);
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n");
    report(collector.results, options.json, "linux x86-64", "ns");
    return 0;
}
