// The command line the benchmark programs share:
//   [--library FILE] [--empty-library FILE] [--before BUILD] [--json FILE] [other options]
// The libraries default to the built ones beside the program; --before
// names the build folder of an earlier version to measure beside them.
#ifndef FICTIF_BENCH_OPTIONS_H
#define FICTIF_BENCH_OPTIONS_H

#include <string>
#include <vector>

#include "cases.h"

namespace fictif::bench {

struct Options {
    Libraries libraries;
    std::string json;
    std::vector<char*> rest;  // argv[0] and what is not ours, for the timing library
};

Options read_options(int argc, char** argv);

}  // namespace fictif::bench

#endif
