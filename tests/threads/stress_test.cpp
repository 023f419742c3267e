// Hosts that call from several threads at once: eight threads, each making a
// million mixed native, floating and text calls. Every read-back is one of
// the values some thread wrote, never a torn one; the text results, which
// share one buffer by design, are only required not to crash.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace fictif::test {
namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 1000000;
constexpr int kCallsPerRound = 10;

// Thread t writes the values t * 2^20 + k: any value read back must have
// that form (or be the 0 of load), and its double twin ends in .5.
bool is_written_int(long long v) { return v == 0 || (v > 0 && v < (static_cast<long long>(kThreads) << 20)); }
bool is_written_double(double v)
{
    return v == 0.0 ||
           (v > 0.0 && v < static_cast<double>(kThreads << 20) && v - static_cast<double>(static_cast<long long>(v)) == 0.5);
}

class Stress : public FreshLibrary<> {};

TEST_F(Stress, ReadBacksAreValuesWrittenWhenThreadsShareTheDevice)
{
    const NativeOps native = bind_native(library(), Entry::Std);
    const NativeOps cdecl_native = bind_native(library(), Entry::Cdecl);
    const FloatingOps floating = bind_floating(library(), Entry::Std);
    const TextOps text = bind_text(library(), Entry::Cdecl);
    std::atomic<long long> bad_reads{0};

    const auto work = [&](int thread) {
        char value_text[32];
        for (int k = 0; k < kCallsPerThread / kCallsPerRound; ++k) {
            const int value = (thread << 20) + (k & 0xFFFFF);
            native.sa(0, value);
            cdecl_native.sad(0, value + 0.5);
            floating.sb(thread % 4, k & 1);
            floating.sad(0.0, value + 0.5);
            std::snprintf(value_text, sizeof value_text, "%d.5", value);
            text.sad("0", value_text);
            text.eb("1");
            const int read_int = native.rsa(0);
            const double read_double = cdecl_native.rsad(0);
            const int relay = native.rsb(k % 4);
            const double input = floating.ead(1.5);
            if (!is_written_int(read_int) || !is_written_double(read_double) || (relay != 0 && relay != 1) ||
                input != 3.33) {
                ++bad_reads;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad_reads.load(), 0);
    std::printf("%d threads x %d calls, %lld bad reads\n", kThreads, kCallsPerThread, bad_reads.load());
}

}  // namespace
}  // namespace fictif::test
