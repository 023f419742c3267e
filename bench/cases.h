// What the call-cost benchmarks time, shared by the Google Benchmark program
// (Linux), the QueryPerformanceCounter loop (Windows, under Wine) and the
// instruction counter (callgrind): every operation called through a pointer
// resolved by name, as a host calls it; beside it, its baseline.
#ifndef FICTIF_BENCH_CASES_H
#define FICTIF_BENCH_CASES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fictif::bench {

// Makes `n` calls.
using Runner = std::function<void(std::uint64_t n)>;

struct Case {
    std::string name;      // "stdsadstr", "stdsadstr digits 10000", "peer stdsadstr", "empty std t_tt"
    std::string baseline;  // the case it is measured against ("" for a baseline)
    Runner run;
    std::uint64_t characters = 0;  // length of the long text of an input-growth case
    std::string also = {};         // a second baseline: the C++ library's peer of a text operation
};

// The libraries a run measures. `build` is a build folder, whose kit test
// drivers (the guarded and unguarded scaling devices, for the guard's cost)
// are measured when it has them; `before`, when given, is the build folder
// of an earlier version, whose libraries are measured again in the same
// run as "before <case>".
struct Libraries {
    std::string library, empty_library, rc_library, build, before;
};

struct Runtime;  // the C runtime a plain peer parses and prints with

// Every case: each export of the library, the empty function of its
// signature from the empty library, two peers for each text operation (the C
// runtime's `atof` and `sprintf`, and the C++ library's `from_chars` and
// `to_chars`), a few harder numbers, the input-growth cases, the RC
// circuit's reading and the kit's guard. On failure an empty list and
// `error` say why.
std::vector<Case> all_cases(const Libraries& libraries, std::string& error);

// A measured case: its time per call.
struct Result {
    std::string name, baseline;
    double ns;
    std::uint64_t characters;
    std::string also = {};
};

// Prints op, ns, baseline, ratio (and ns per character for input growth),
// and writes the same as JSON, with the date, CPU and target.
void report(const std::vector<Result>& results, const std::string& json_path, const std::string& target,
            const std::string& unit);

// The CPU's model name, as the system reports it.
std::string cpu_name();

}  // namespace fictif::bench

#endif
