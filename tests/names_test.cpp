// Channel names and device texts: exact Windows-1252 bytes, never null.
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace fictif::test {
namespace {

class NamesTest : public NativeOpsTest {};

using NameOp = std::function<const char*(int)> NativeOps::*;

struct NameCase {
    const char* op;
    NameOp member;
    int channel;
    const char* expected;  // Windows-1252: \xE9 is "é", \xB0 is "°"
};

const NameCase kNames[] = {
    {"nea", &NativeOps::nea, 0, "entr\xE9" "e fictive 0"},
    {"nea", &NativeOps::nea, 1, "EA fictive 1 (volts)"},
    {"nea", &NativeOps::nea, 2, "temp\xE9" "rature fictive \xB0" "C"},
    {"nead", &NativeOps::nead, 0, "entr\xE9" "e analogique fictive 0"},
    {"nead", &NativeOps::nead, 1, "EA fictive 1 (volts)"},
    {"nead", &NativeOps::nead, 2, "temp\xE9" "rature fictive\xB0" "C"},
    {"nsa", &NativeOps::nsa, 0, "sortie analogique fictive"},
    {"nsad", &NativeOps::nsad, 0, "SA 0 fictive (volts)"},
    {"neb", &NativeOps::neb, 0, "EB fictive 0"},
    {"neb", &NativeOps::neb, 1, "EB fictive 1"},
    {"nsb", &NativeOps::nsb, 0, "Relais fictif 0"},
    {"nsb", &NativeOps::nsb, 1, "Relais fictif 1"},
    {"nsb", &NativeOps::nsb, 2, "Relais fictif 2"},
    {"nsb", &NativeOps::nsb, 3, "Relais fictif 3"},
};

struct Unnamed {
    const char* op;
    NameOp member;
    int first_unnamed;  // the channel after the last named one
};

const Unnamed kUnnamed[] = {
    {"nea", &NativeOps::nea, 3}, {"nead", &NativeOps::nead, 3},
    {"nsa", &NativeOps::nsa, 1}, {"nsad", &NativeOps::nsad, 1},
    {"neb", &NativeOps::neb, 2}, {"nsb", &NativeOps::nsb, 4},
};

TEST_P(NamesTest, NamedChannelsGiveTheirExactBytes)
{
    for (const auto& c : kNames) {
        SCOPED_TRACE(testing::Message() << c.op << "(" << c.channel << ")");
        const char* name = (ops.*c.member)(c.channel);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), std::string(c.expected));
        // Both conventions hand out the same constant text.
        EXPECT_EQ(name, (std_ops.*c.member)(c.channel));
    }
}

TEST_P(NamesTest, ChannelsWithoutANameGiveTheEmptyName)
{
    for (const auto& u : kUnnamed) {
        for (int channel : {u.first_unnamed, u.first_unnamed + 1, -1, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << u.op << "(" << channel << ")");
            const char* name = (ops.*u.member)(channel);
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, "");
        }
    }
}

TEST_P(NamesTest, DegreeSignSpacingAndLengthsDifferBetweenIntAndDoubleNames)
{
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
    EXPECT_STREQ(ops.titre(), "Appareil fictif");
    EXPECT_STREQ(ops.detail(), "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012");
    EXPECT_EQ(ops.detail(), std_ops.detail());
    EXPECT_EQ(ops.titre(), std_ops.titre());
}

TEST_P(NamesTest, NamesLeaveTheDeviceStateAlone)
{
    const OutputSnapshot before = read_outputs(std_ops);
    for (int channel : {0, 1, 2, 3, -1}) {
        ops.nea(channel), ops.nead(channel), ops.nsa(channel), ops.nsad(channel), ops.neb(channel), ops.nsb(channel);
    }
    ops.titre(), ops.detail();
    EXPECT_TRUE(read_outputs(std_ops) == before);
}

INSTANTIATE_TEST_SUITE_P(Entries, NamesTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
