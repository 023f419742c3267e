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
};

struct Runtime;  // the C runtime a plain peer parses and prints with

// Every case: each export of `library`, the empty function of its signature
// from `empty_library`, a plain peer for each text operation (parsing with
// `atof` and printing with `sprintf` of the C runtime given) and the
// input-growth cases. Paths are the libraries' files; on failure an empty
// list and `error` say why.
std::vector<Case> all_cases(const std::string& library, const std::string& empty_library, std::string& error);

// A measured case: its time per call.
struct Result {
    std::string name, baseline;
    double ns;
    std::uint64_t characters;
};

// Prints op, ns, baseline, ratio (and ns per character for input growth),
// and writes the same as JSON, with the date, CPU and target.
void report(const std::vector<Result>& results, const std::string& json_path, const std::string& target,
            const std::string& unit);

// The CPU's model name, as the system reports it.
std::string cpu_name();

}  // namespace fictif::bench

#endif
