// The sweep of float bit patterns that the "%f" formatting is proven on: a
// fixed stride through all 2^32 patterns, cut into chunks, each chunk known
// by a digest of the texts glibc prints for it. The Linux sweep writes the
// digests; every target's test recomputes them through the text flavour.
#ifndef FICTIF_TESTS_FLOAT_SWEEP_H
#define FICTIF_TESTS_FLOAT_SWEEP_H

#include <cstdint>
#include <string>
#include <vector>

namespace fictif::test {

// The stride of the sweep in the test command: about 10.25 million patterns.
// A prime, so that every low-order bit pattern is met.
constexpr std::uint64_t kSweepStride = 419;
constexpr std::uint64_t kSweepChunk = 65536;  // patterns per digest

constexpr std::uint64_t sweep_count(std::uint64_t stride) { return (std::uint64_t{1} << 32) / stride + ((std::uint64_t{1} << 32) % stride != 0); }
constexpr std::uint32_t sweep_pattern(std::uint64_t index, std::uint64_t stride) { return static_cast<std::uint32_t>(index * stride); }

float float_from_bits(std::uint32_t bits);

// A text that the text flavour reads as exactly this float: "0x<m>p<e>"
// for a finite one, "inf", "nan" and their negatives otherwise.
std::string exact_text_of(std::uint32_t bits);

// FNV-1a over each text and a newline after it.
class TextDigest {
public:
    void add(const char* text);
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0xcbf29ce484222325u;
};

// One digest per chunk, one per line in hex.
bool write_digests(const std::string& path, const std::vector<std::uint64_t>& digests);
bool read_digests(const std::string& path, std::vector<std::uint64_t>& digests);

}  // namespace fictif::test

#endif
