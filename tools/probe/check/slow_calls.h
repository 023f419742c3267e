// Calls slower than --slow, as the check words them: how many of how many,
// whether they repeat at a fixed interval, and how long they took.
#ifndef FICTIF_PROBE_SLOW_CALLS_H
#define FICTIF_PROBE_SLOW_CALLS_H

#include <cstddef>
#include <string>
#include <vector>

namespace fictif::probe {

// A slow call: its number among the topic's calls, and how long it took.
struct SlowCall {
    std::size_t index;
    double ms;
};

// "20 of 1,000 calls over 50 ms, every 50th, about 400 ms each": `slow` of
// `timed` calls over `limit_ms`, of which `recorded` are the first. The
// interval is given when three or more recur at a fixed one, the duration
// as "about" when they are alike, else as a span.
std::string slow_calls_text(int slow, int timed, double limit_ms, const std::vector<SlowCall>& recorded);

// "1,000"; "50th", "21st".
std::string count_text(long long n);
std::string ordinal_text(long long n);
// "0.020 ms", "2.50 ms", "301 ms".
std::string milliseconds_text(double ms);

}  // namespace fictif::probe

#endif
