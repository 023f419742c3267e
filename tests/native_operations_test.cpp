// Behaviour of every native operation, under every name a host can bind it.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_fixture.h"
#include "device_model.h"

namespace fictif::test {
namespace {

// Drives reads, writes and read-backs through ops, the table under test, and mostly checks what
// was stored through std_ops, so a write under one name must be visible under another. Refused
// reads give 777 or -777.0, and so do refused analog writes, while relay writes return their
// argument regardless. The expectations start from outputs at zero, and the write tables are
// sequences: each row builds on the memory the previous rows left.
struct IntReading {
    int channel;
    int expected;
};

struct DoubleReading {
    int channel;
    double expected;
};

TEST_P(NativeOpsTest, AnalogInputIntRefusesOnlyChannelsAboveTwo)
{
    // The int product wraps modulo 2^32: 3 x -715827883 is -2147483649, and adding 4294967296
    // gives 2147483647.
    static const IntReading cases[] = {
        {0, 0}, {1, 3}, {2, 6},
        {3, 777}, {4, 777}, {INT_MAX, 777},
        {-1, -3}, {-2, -6},
        {-715827882, -2147483646},
        {-715827883, 2147483647},  // 3 x channel wraps past INT_MIN
        {INT_MIN, INT_MIN},        // 3 x -2^31 wraps to -2^31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(ops.ea(c.channel), c.expected);
    }
}

TEST_P(NativeOpsTest, AnalogInputDoubleRefusesOnlyChannelsAboveTwo)
{
    // The double flavour does not wrap: INT_MIN x 3.33 is -7151120547.84, far outside the int
    // range.
    static const DoubleReading cases[] = {
        {0, 0.0}, {1, 3.33}, {2, 6.66},
        {3, -777.0}, {INT_MAX, -777.0},
        {-1, -3.33},
        {INT_MIN, -7151120547.84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // Comparing bits is stricter than ==, which would accept -0.0 for 0.0 on channel 0.
        EXPECT_EQ(bits(ops.ead(c.channel)), bits(c.expected)) << ops.ead(c.channel);
    }
}

TEST_P(NativeOpsTest, BinaryInputsServeOnlyChannelsZeroAndOne)
{
    // Unlike the analog inputs, negative channels are refused here.
    static const IntReading cases[] = {
        {0, 0}, {1, 1}, {2, 777}, {-1, 777}, {INT_MIN, 777}, {INT_MAX, 777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(ops.eb(c.channel), c.expected);
    }
}

TEST_P(NativeOpsTest, OutputMemoryReadsZeroBeforeAnyWrite)
{
    EXPECT_EQ(ops.rsa(0), 0);
    EXPECT_EQ(bits(ops.rsad(0)), bits(0.0));  // +0.0, not -0.0
    for (int relay = 0; relay < model::relay_count; ++relay) EXPECT_EQ(ops.rsb(relay), 0) << relay;
}

TEST_P(NativeOpsTest, ReadBacksRefuseChannelsTheyDoNotServe)
{
    for (int channel : {1, -1, 2, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(ops.rsa(channel), 777);
        EXPECT_EQ(ops.rsad(channel), -777.0);
    }
    for (int channel : {4, 5, -1, INT_MIN, INT_MAX}) EXPECT_EQ(ops.rsb(channel), 777) << channel;
}

TEST_P(NativeOpsTest, AnalogIntWriteStoresOnChannelZeroOnly)
{
    // The value returned by the write, then what channel 0 holds afterwards, which after a refused
    // write is still the value of an earlier row.
    struct Write {
        int channel, value, returned, read_back;
    };
    static const Write writes[] = {
        {0, 42, 42, 42},
        {0, 777, 777, 777},  // indistinguishable from the error value
        {1, 5, 777, 777},    // refused: memory keeps 777
        {-1, 6, 777, 777},
        {INT_MIN, 7, 777, 777},
        {0, INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, 8, 777, INT_MIN},
        {0, -12, -12, -12},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(testing::Message() << w.channel << ", " << w.value);
        EXPECT_EQ(ops.sa(w.channel, w.value), w.returned);
        EXPECT_EQ(std_ops.rsa(0), w.read_back);
    }
}

TEST_P(NativeOpsTest, AnalogDoubleWriteStoresOnChannelZeroOnly)
{
    EXPECT_EQ(ops.sad(0, 2.5), 2.5);
    EXPECT_EQ(std_ops.rsad(0), 2.5);
    EXPECT_EQ(ops.sad(1, 2.0), -777.0);
    EXPECT_EQ(ops.sad(-1, 3.0), -777.0);
    EXPECT_EQ(ops.sad(INT_MIN, 4.0), -777.0);
    // Each refused write carried a different value, so 2.5 here shows that none of them reached
    // the memory.
    EXPECT_EQ(std_ops.rsad(0), 2.5);

    // The value passes bit for bit, signed zero and NaN included.
    EXPECT_EQ(bits(ops.sad(0, -0.0)), bits(-0.0));
    EXPECT_EQ(bits(std_ops.rsad(0)), bits(-0.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN never equals itself, so only a comparison of bits can check it.
    EXPECT_EQ(bits(ops.sad(0, nan)), bits(nan));
    EXPECT_EQ(bits(std_ops.rsad(0)), bits(nan));
    EXPECT_EQ(ops.sad(0, -INFINITY), -INFINITY);
}

TEST_P(NativeOpsTest, IntAndDoubleAnalogMemoriesAreSeparate)
{
    EXPECT_EQ(ops.sa(0, 12), 12);
    // Still +0.0 after the int write of 12; the reverse direction is checked once the double write
    // is done.
    EXPECT_EQ(bits(ops.rsad(0)), bits(0.0));
    EXPECT_EQ(ops.sad(0, 1.5), 1.5);
    EXPECT_EQ(ops.rsa(0), 12);
    EXPECT_EQ(ops.rsad(0), 1.5);
}

TEST_P(NativeOpsTest, RelayWriteReturnsTheValuePassedAndStoresOnOrOff)
{
    struct Write {
        int channel, value;
        // The state of all four relays after the row, carried over from row to row: relay 0,
        // switched on by the third row, stays on until the last one.
        int relays_after[model::relay_count];
    };
    // The refused rows write 0 while relays 0, 1 and 3 are on, so a channel wrongly reduced modulo
    // 4 would show: 4 would switch off relay 0, and -1 relay 3.
    static const Write writes[] = {
        {2, -3, {0, 0, 1, 0}},
        {2, 0, {0, 0, 0, 0}},
        {0, 5, {1, 0, 0, 0}},
        {3, INT_MIN, {1, 0, 0, 1}},
        {1, INT_MAX, {1, 1, 0, 1}},
        {4, 0, {1, 1, 0, 1}},  // outside 0..3: nothing stored
        {-1, 0, {1, 1, 0, 1}},
        {INT_MIN, 0, {1, 1, 0, 1}},
        {INT_MAX, 0, {1, 1, 0, 1}},
        {0, 0, {0, 1, 0, 1}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(testing::Message() << w.channel << ", " << w.value);
        // Holds for refused channels as well, so the return value alone cannot tell a host that
        // nothing was stored.
        EXPECT_EQ(ops.sb(w.channel, w.value), w.value);
        for (int relay = 0; relay < model::relay_count; ++relay) EXPECT_EQ(std_ops.rsb(relay), w.relays_after[relay]) << relay;
    }
    EXPECT_EQ(ops.rsb(4), 777);
}

INSTANTIATE_TEST_SUITE_P(Entries, NativeOpsTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
