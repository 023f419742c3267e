// Channel numbers across the whole int range: every operation answers as
// the device model does, nothing crashes, and a write changes only what it
// serves. Run under the sanitizer build, any access outside an operation's
// own memory is caught.
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_fixture.h"
#include "device_model.h"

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

TEST_P(BadInputTest, ReadsAnswerAsTheModelForEveryChannel)
{
    const OutputSnapshot outputs = read_outputs(std_ops);
    for (int channel : sweep()) {
        ASSERT_EQ(ops.ea(channel), model::reading("ea", channel)) << channel;
        ASSERT_EQ(bits(ops.ead(channel)), bits(model::reading("ead", channel))) << channel;
        ASSERT_EQ(ops.eb(channel), model::reading("eb", channel)) << channel;
        ASSERT_EQ(ops.rsa(channel), model::reading("rsa", channel, outputs)) << channel;
        ASSERT_EQ(bits(ops.rsad(channel)), bits(model::reading("rsad", channel, outputs))) << channel;
        ASSERT_EQ(ops.rsb(channel), model::reading("rsb", channel, outputs)) << channel;
        for (const auto& [stem, name] : {std::pair{"nea", ops.nea}, {"nead", ops.nead}, {"nsa", ops.nsa},
                                         {"nsad", ops.nsad}, {"neb", ops.neb}, {"nsb", ops.nsb}}) {
            const char* name_text = name(channel);
            ASSERT_NE(name_text, nullptr) << stem << "(" << channel << ")";
            ASSERT_STREQ(name_text, model::of(stem).name(channel)) << stem << "(" << channel << ")";
        }
    }
}

// Every write, on every channel: the outputs after it are what the model
// says, so a refused write changes nothing and an accepted one only its own
// output. The relay values alternate so that a stray store shows.
TEST_P(BadInputTest, WritesChangeOnlyWhatTheModelSaysForEveryChannel)
{
    ops.sa(0, -5);
    ops.sad(0, 0.125);
    ops.sb(0, 1);
    ops.sb(2, 1);
    OutputSnapshot expected = read_outputs(std_ops);
    const auto write = [&](const char* stem, int channel, double value, double returned) {
        ASSERT_EQ(bits(returned), bits(model::of(stem).answer(channel, value, expected))) << stem << "(" << channel << ")";
        ASSERT_TRUE(read_outputs(std_ops) == expected) << stem << "(" << channel << ", " << value << ")";
    };
    for (int channel : sweep()) {
        write("sa", channel, 99, ops.sa(channel, 99));
        write("sad", channel, 99.0, ops.sad(channel, 99.0));
        for (int value : {0, 1, 0}) write("sb", channel, value, ops.sb(channel, value));
        if (HasFatalFailure()) return;
        if (channel == 0) {  // the accepted writes, put back so that a later stray store shows
            ops.sa(0, -5), ops.sad(0, 0.125), ops.sb(0, 1);
            expected = read_outputs(std_ops);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, BadInputTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
