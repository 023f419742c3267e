// Every text of the differential corpus goes through the text flavour and
// must give, byte for byte, what glibc's strtod and "%f" gave when the
// corpus was written: on Linux and, reading the same file, under Wine.
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "corpus_file.h"
#include "device_fixture.h"
#include "fp_control.h"
#include "text_oracle.h"

namespace fictif::test {
namespace {

class Differential : public FreshLibrary<> {};

TEST_F(Differential, TextFlavourAgreesWithTheCLibraryOnEveryCorpusText)
{
    std::ifstream corpus(host_path(FICTIF_TEXT_CORPUS), std::ios::binary);
    ASSERT_TRUE(corpus.good()) << FICTIF_TEXT_CORPUS
                               << " is missing: the linux preset's tests write it (tools/test-all.sh runs them first)";
    const TextOps std_text = bind_text(library(), Entry::Std);
    const TextOps c_text = bind_text(library(), Entry::Cdecl);
    const NativeOps native = bind_native(library(), Entry::Std);

    // Every tenth text is given by a host with hostile floating-point
    // settings, in turn: one that left the unit rounding upward, at x87
    // extended precision, with exceptions unmasked; and a Pascal host, which
    // runs with invalid-operation, zero-divide and overflow unmasked.
    const FpControl normal = FpControl::read();
    const FpControl hostile_hosts[] = {rounding_upward_controls(normal), kPascalHost};

    long compared = 0, mismatches = 0;
    CorpusCase c;
    for (std::string line; std::getline(corpus, line);) {
        ASSERT_TRUE(parse_case(line, c)) << "unreadable corpus line: " << line;
        const TextOps& text = compared % 2 ? c_text : std_text;
        const bool as_hostile_host = compared % 10 == 0;
        const FpControl& hostile = hostile_hosts[compared / 10 % 2];
        if (as_hostile_host) hostile.write();
        const char* value_result = text.sad("0", c.text.c_str());
        normal.write();
        const std::string value_text = value_result;
        const double stored = native.rsad(0);
        if (as_hostile_host) hostile.write();
        const char* relay_result = text.sb("0", c.text.c_str());
        normal.write();
        const std::string relay_text = relay_result;
        double expected;
        std::memcpy(&expected, &c.parsed_bits, sizeof expected);
        ++compared;
        if (value_text != c.value_text || relay_text != c.relay_text || !same_parse(stored, expected)) {
            if (++mismatches <= 20) {
                ADD_FAILURE() << "text \"" << c.text << "\": value " << value_text << " (C library " << c.value_text
                              << "), relay " << relay_text << " (" << c.relay_text << "), parsed " << std::hexfloat
                              << stored << " (" << expected << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << compared << " texts";
    EXPECT_GE(compared, 1000000) << "corpus too small";
    std::printf("compared %ld texts, %ld mismatches\n", compared, mismatches);
}

}  // namespace
}  // namespace fictif::test
