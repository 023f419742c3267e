// Instructions per call, which machine noise does not move. Run twice:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=DIR/calls instruction_counts --count
//   instruction_counts --report DIR [--json FILE]
// The first makes the calls of every case, each measured alone by callgrind;
// the second reads callgrind's counts and prints them beside the baselines.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "cases.h"
#include "options.h"

using namespace fictif::bench;

namespace {

std::uint64_t calls_of(const Case& c) { return c.characters >= 10000 ? 4 : 1000; }

void count(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        c.run(1);  // resolves lazy bindings and warms what the first call touches
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        c.run(calls_of(c));
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(c.name.c_str());
    }
}

// Instructions per dump, by the name the dump was given.
std::map<std::string, double> read_counts(const std::string& directory)
{
    std::map<std::string, double> counts;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path());
        std::string name;
        for (std::string line; std::getline(in, line);) {
            const std::string trigger = "desc: Trigger: Client Request: ";
            if (line.rfind(trigger, 0) == 0) name = line.substr(trigger.size());
            if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0) {
                counts[name] = std::strtod(line.c_str() + line.find(' ') + 1, nullptr);
            }
        }
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = read_options(argc, argv);
    std::string error;
    const std::vector<Case> cases = all_cases(options.libraries, error);
    if (cases.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.rest.size() == 2 && !std::strcmp(options.rest[1], "--count")) {
        count(cases);
        return 0;
    }
    if (options.rest.size() == 3 && !std::strcmp(options.rest[1], "--report")) {
        const std::map<std::string, double> counts = read_counts(options.rest[2]);
        std::vector<Result> results;
        for (const Case& c : cases) {
            const auto found = counts.find(c.name);
            if (found == counts.end()) {
                std::fprintf(stderr, "no count for %s in %s\n", c.name.c_str(), options.rest[2]);
                return 2;
            }
            results.push_back({c.name, c.baseline, found->second / static_cast<double>(calls_of(c)), c.characters, c.also});
        }
        report(results, options.json, "linux x86-64 (callgrind)", "instr");
        return 0;
    }
    std::fprintf(stderr, "usage: %s --count | --report DIR [--json FILE]\n", argv[0]);
    return 2;
}
