// Proves the library's "%f" formatting of a float against glibc's printf,
// bit pattern by bit pattern, on all cores:
//   float_print_sweep [--stride N] [--digests FILE]
// --stride 1 is every one of the 2^32 patterns. With --digests it also
// writes the digest of glibc's texts for each chunk of the sweep, which the
// test of every target recomputes through the library's text flavour.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "float_sweep.h"
#include "number_text.h"

using namespace fictif;
using namespace fictif::test;

int main(int argc, char** argv)
{
    std::uint64_t stride = kSweepStride;
    std::string digest_path;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--stride") && i + 1 < argc) {
            stride = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--digests") && i + 1 < argc) {
            digest_path = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--stride N] [--digests FILE]\n", argv[0]);
            return 2;
        }
    }
    if (stride == 0) return 2;

    const std::uint64_t count = sweep_count(stride);
    const std::uint64_t chunks = (count + kSweepChunk - 1) / kSweepChunk;
    std::vector<std::uint64_t> digests(chunks);
    std::atomic<std::uint64_t> next_chunk{0}, mismatches{0};
    const auto started = std::chrono::steady_clock::now();
    const auto work = [&] {
        for (std::uint64_t chunk; (chunk = next_chunk++) < chunks;) {
            TextDigest digest;
            const std::uint64_t end = std::min(count, (chunk + 1) * kSweepChunk);
            for (std::uint64_t i = chunk * kSweepChunk; i < end; ++i) {
                const std::uint32_t bits = sweep_pattern(i, stride);
                const float f = float_from_bits(bits);
                char expected[64], got[kFixedTextSize];
                std::snprintf(expected, sizeof expected, "%f", static_cast<double>(f));
                format_fixed6(f, got);
                digest.add(expected);
                if (std::strcmp(expected, got) != 0 && mismatches++ < 20) {
                    std::fprintf(stderr, "pattern 0x%08x: glibc \"%s\", library \"%s\"\n", bits, expected, got);
                }
            }
            digests[chunk] = digest.value();
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
    for (auto& t : threads) t = std::thread(work);
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("%llu float patterns (stride %llu) on %zu threads in %.1f s: %llu mismatches\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(stride), threads.size(), seconds,
                static_cast<unsigned long long>(mismatches.load()));
    if (!digest_path.empty() && !write_digests(digest_path, digests)) {
        std::fprintf(stderr, "cannot write %s\n", digest_path.c_str());
        return 2;
    }
    return mismatches == 0 ? 0 : 1;
}
