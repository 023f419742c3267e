// The sweep of float bit patterns through the text flavour as a host calls
// it: each float written as an exact hexadecimal text, stored by stdsadstr
// and printed back. Every chunk's texts must hash to the digest of glibc's
// "%f" texts that the Linux sweep recorded, on every target.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "float_sweep.h"

namespace fictif::test {
namespace {

class FloatPrint : public FreshLibrary<> {};

TEST_F(FloatPrint, EveryFloatOfTheSweepPrintsAsGlibcPrintsIt)
{
    std::vector<std::uint64_t> expected;
    ASSERT_TRUE(read_digests(host_path(FICTIF_FLOAT_DIGESTS), expected))
        << FICTIF_FLOAT_DIGESTS << " is missing: the linux preset's tests write it (tools/test-all.sh runs them first)";
    const TextOps text[2] = {bind_text(library(), Entry::Std), bind_text(library(), Entry::Cdecl)};

    const std::uint64_t count = sweep_count(kSweepStride);
    ASSERT_EQ(static_cast<std::uint64_t>(expected.size()), (count + kSweepChunk - 1) / kSweepChunk);
    int failed_chunks = 0;
    for (std::uint64_t chunk = 0; chunk < expected.size(); ++chunk) {
        TextDigest digest;
        const std::uint64_t end = std::min(count, (chunk + 1) * kSweepChunk);
        for (std::uint64_t i = chunk * kSweepChunk; i < end; ++i) {
            digest.add(text[chunk % 2].sad("0", exact_text_of(sweep_pattern(i, kSweepStride)).c_str()));
        }
        if (digest.value() != expected[static_cast<std::size_t>(chunk)] && ++failed_chunks <= 5) {
            ADD_FAILURE() << "chunk " << chunk << " (patterns from 0x" << std::hex
                          << sweep_pattern(chunk * kSweepChunk, kSweepStride)
                          << ") differs from glibc: float_print_sweep on Linux names the patterns";
        }
    }
    EXPECT_EQ(failed_chunks, 0);
    std::printf("%llu float patterns printed through the text flavour\n", static_cast<unsigned long long>(count));
}

}  // namespace
}  // namespace fictif::test
