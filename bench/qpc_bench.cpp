// The call costs on Windows (run under Wine), timed with
// QueryPerformanceCounter: every operation, its empty baseline, the plain
// peers with the host's msvcrt and the input-growth cases, in one run.
//   qpc_bench [--library FILE] [--empty-library FILE] [--json FILE] [--quick]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cases.h"
#include "options.h"

using namespace fictif::bench;

namespace {

double seconds_now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

// The best of a few timed runs, each long enough to dwarf the clock.
double ns_per_call(const Case& c, double min_seconds, int repetitions)
{
    std::uint64_t n = 1;
    for (;;) {
        const double start = seconds_now();
        c.run(n);
        if (seconds_now() - start >= min_seconds) break;
        n *= 2;
    }
    double best = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        const double start = seconds_now();
        c.run(n);
        best = std::min(best, (seconds_now() - start) / static_cast<double>(n));
    }
    return best * 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = read_options(argc, argv);
    const bool quick = std::find_if(options.rest.begin(), options.rest.end(),
                                    [](const char* a) { return !std::strcmp(a, "--quick"); }) != options.rest.end();
    std::string error;
    const std::vector<Case> cases = all_cases(options.libraries, error);
    if (cases.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<Result> results;
    for (const Case& c : cases) {
        results.push_back({c.name, c.baseline, ns_per_call(c, quick ? 0.0001 : 0.02, quick ? 1 : 7), c.characters, c.also});
    }
    report(results, options.json, sizeof(void*) == 4 ? "win32 (Wine)" : "win64 (Wine)", "ns");
    return 0;
}
