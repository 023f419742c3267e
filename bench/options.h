// The command line the benchmark programs share:
//   [--library FILE] [--empty-library FILE] [--json FILE] [other options]
// The libraries default to the built ones beside the program.
#ifndef FICTIF_BENCH_OPTIONS_H
#define FICTIF_BENCH_OPTIONS_H

#include <string>
#include <vector>

namespace fictif::bench {

struct Options {
    std::string library, empty_library, json;
    std::vector<char*> rest;  // argv[0] and what is not ours, for the timing library
};

Options read_options(int argc, char** argv);

}  // namespace fictif::bench

#endif
