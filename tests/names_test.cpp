// Channel names and device texts: exact Windows-1252 bytes, never null.
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "device_fixture.h"
#include "device_model.h"

namespace fictif::test {
namespace {

// Compares the name texts and device texts with the byte strings the device model gives. Each test
// runs once per entry, with ops as the table under test and std_ops as the fixed one it is held
// against. Nothing here writes an output, and the last test proves that asking for names changes
// none.
class NamesTest : public NativeOpsTest {};

using NameOp = std::function<const char*(int)> NativeOps::*;

const std::pair<const char*, NameOp> kNameOps[] = {
    {"nea", &NativeOps::nea}, {"nead", &NativeOps::nead}, {"nsa", &NativeOps::nsa},
    {"nsad", &NativeOps::nsad}, {"neb", &NativeOps::neb}, {"nsb", &NativeOps::nsb},
};

// The named channels and the first few past them, negative ones and the extremes.
TEST_P(NamesTest, EveryChannelGivesTheModelsExactBytes)
{
    for (const auto& [stem, member] : kNameOps) {
        for (int channel : {0, 1, 2, 3, 4, 5, -1, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << stem << "(" << channel << ")");
            const char* name = (ops.*member)(channel);
            ASSERT_NE(name, nullptr);
            // Wrapping both sides in std::string compares bytes, where bare pointers would compare
            // addresses. The null assertion must come first, because building a std::string from
            // null is undefined.
            EXPECT_EQ(std::string(name), std::string(model::of(stem).name(channel)));
            // Both conventions hand out the same constant text.
            EXPECT_EQ(name, (std_ops.*member)(channel));
        }
    }
}

TEST_P(NamesTest, DegreeSignSpacingAndLengthsDifferBetweenIntAndDoubleNames)
{
    // The lengths count bytes: the degree sign is the single byte 0xB0 in Windows-1252 but would
    // take two in UTF-8.
    EXPECT_EQ(std::strlen(ops.nea(2)), 22u);
    EXPECT_EQ(std::strlen(ops.nead(2)), 21u);
    EXPECT_NE(std::strstr(ops.nea(2), " \xB0"), nullptr);
    EXPECT_EQ(std::strstr(ops.nead(2), " \xB0"), nullptr);
    // The text is Windows-1252, not UTF-8.
    EXPECT_STRNE(ops.nea(0), "entr\xC3\xA9" "e fictive 0");
}

TEST_P(NamesTest, DeviceTexts)
{
    ASSERT_NE(ops.titre(), nullptr);
    ASSERT_NE(ops.detail(), nullptr);
    EXPECT_STREQ(ops.titre(), model::of("titre").name(0));
    EXPECT_STREQ(ops.detail(), model::of("detail").name(0));
    // Bare pointers here, so the same address is required, not just equal text.
    EXPECT_EQ(ops.detail(), std_ops.detail());
    EXPECT_EQ(ops.titre(), std_ops.titre());
}

TEST_P(NamesTest, NamesLeaveTheDeviceStateAlone)
{
    const OutputSnapshot before = read_outputs(std_ops);
    // Channels 3 and -1 are included so that out-of-range requests are covered too.
    for (int channel : {0, 1, 2, 3, -1}) {
        ops.nea(channel), ops.nead(channel), ops.nsa(channel), ops.nsad(channel), ops.neb(channel), ops.nsb(channel);
    }
    ops.titre(), ops.detail();
    EXPECT_TRUE(read_outputs(std_ops) == before);
}

INSTANTIATE_TEST_SUITE_P(Entries, NamesTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
