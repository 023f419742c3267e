// Channel numbers across the whole int range: every operation answers in
// band, nothing crashes, and a refused write changes nothing. Run under the
// sanitizer build, any access outside an operation's own memory is caught.
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace fictif::test {
namespace {

class BadInputTest : public NativeOpsTest {};

std::vector<int> sweep()
{
    std::vector<int> channels;
    for (int i = 0; i <= 1000; ++i) {
        channels.push_back(INT_MIN + i);
        channels.push_back(INT_MAX - i);
        channels.push_back(i - 500);
    }
    for (std::int64_t c = INT_MIN; c <= INT_MAX; c += 65537) channels.push_back(static_cast<int>(c));
    return channels;
}

TEST_P(BadInputTest, ReadsAnswerInBandForEveryChannel)
{
    for (int channel : sweep()) {
        const bool analog_input = channel <= 2;  // negative channels read too
        const std::uint32_t wrapped = static_cast<std::uint32_t>(channel) * 3u;
        ASSERT_EQ(ops.ea(channel), analog_input ? static_cast<std::int32_t>(wrapped) : 777) << channel;
        ASSERT_EQ(ops.ead(channel) == -777.0, !analog_input) << channel;
        ASSERT_EQ(ops.eb(channel), channel == 0 || channel == 1 ? channel : 777) << channel;
        ASSERT_EQ(ops.rsa(channel), channel == 0 ? 0 : 777) << channel;
        ASSERT_EQ(ops.rsad(channel), channel == 0 ? 0.0 : -777.0) << channel;
        ASSERT_EQ(ops.rsb(channel), channel >= 0 && channel <= 3 ? 0 : 777) << channel;
        for (auto name : {ops.nea, ops.nead, ops.nsa, ops.nsad, ops.neb, ops.nsb}) {
            const char* name_text = name(channel);
            ASSERT_NE(name_text, nullptr) << channel;
            if (channel < 0 || channel > 3) {
                ASSERT_STREQ(name_text, "") << channel;
            }
        }
    }
}

TEST_P(BadInputTest, RefusedWritesChangeNothingForEveryChannel)
{
    ops.sa(0, -5);
    ops.sad(0, 0.125);
    ops.sb(0, 1);
    ops.sb(2, 1);
    const OutputSnapshot before = read_outputs(std_ops);
    for (int channel : sweep()) {
        if (channel != 0) {
            ASSERT_EQ(ops.sa(channel, 1), 777) << channel;
            ASSERT_EQ(ops.sad(channel, 1.0), -777.0) << channel;
        }
        if (channel < 0 || channel > 3) {
            ASSERT_EQ(ops.sb(channel, 0), 0) << channel;
        }
    }
    EXPECT_TRUE(read_outputs(std_ops) == before);
}

INSTANTIATE_TEST_SUITE_P(Entries, BadInputTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
