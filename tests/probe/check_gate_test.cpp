// The check's gate, in-process against a device that notes every write
// (write_logging_driver.c): which writes each set of options lets through,
// that a refused write reaches no driver, and how slow calls are worded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "check/check_state.h"
#include "check/gate.h"
#include "check/slow_calls.h"
#include "interface_catalogue.h"

namespace fictif::test {
namespace {

using namespace probe;

CheckOptions read_only() { return {}; }
CheckOptions exercised()
{
    CheckOptions o;
    o.exercise_outputs = true;
    return o;
}
CheckOptions ranged()
{
    CheckOptions o = exercised();
    o.output_min = 0;
    o.output_max = 5;
    return o;
}
CheckOptions hostile()
{
    CheckOptions o = exercised();
    o.hostile_outputs = true;
    return o;
}

// The outputs as the check found them: analog output 2 gave no answer, and
// a write of relay 1 crashed.
CheckState found()
{
    CheckState s;
    s.outputs = {{"rsa", 0, 1500, false}, {"rsad", 0, 1.5, false}, {"rsad", 1, 0.75, false}, {"rsa", 1, 750, false},
                 {"rsad", 2, std::nullopt, false}, {"rsb", 0, 1, false}, {"rsb", 1, 0, true}};
    return s;
}

std::string writes_noted()
{
    std::ifstream file(FIXTURE_WRITES);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct GateTest : ::testing::Test {
    std::optional<Driver> driver;
    void SetUp() override
    {
        std::remove(FIXTURE_WRITES);
        driver.emplace(WRITE_LOGGING_DRIVER);
        ASSERT_TRUE(driver->loaded()) << driver->error();
    }
    Gate gate(const CheckOptions& o)
    {
        Gate g(driver, WRITE_LOGGING_DRIVER, o, found());
        g.count_channels();
        return g;
    }
};

TEST_F(GateTest, CountsTheChannelsItsNamesGive)
{
    Gate g = gate(read_only());
    EXPECT_EQ(g.channels[Channels::AnalogOutputs], 3);
    EXPECT_EQ(g.channels[Channels::Relays], 2);
    EXPECT_EQ(g.channels[Channels::AnalogInputs], 0);
}

// (options, call, channel, value, why it is refused or "")
struct Case {
    const char* options;
    const char* call;
    Argument channel, value;
    std::string refusal;
};

TEST_F(GateTest, LetsThroughWhatTheOptionsAllow)
{
    const std::string off = "writes outputs (--exercise-outputs)", others = "values other than the outputs' own (--output-range, --hostile-outputs)",
                      silent = "an output whose read-back gave no answer is not written",
                      faulted = "an output whose write crashed or hung is not written again";
    const std::vector<Case> cases = {
        {"read-only", "stdsad", 0, 1.5, off},
        {"read-only", "stdsb", -1, 1, off},  // even where no output is
        {"exercised", "stdsad", 0, 1.5, ""},  // its own value
        {"exercised", "stdsa", 0, 1500, ""},
        {"exercised", "stdsad", 0, 2.5, others},
        {"exercised", "stdsad", 7, 2.5, ""},  // no output behind the channel
        {"exercised", "stdsad", -1, 2.5, ""},
        {"exercised", "stdsad", 2, 0, silent},
        {"exercised", "stdsb", 1, 0, faulted},
        {"exercised", "stdsadstr", {0, "nan"}, {0, "1.5"}, ""},  // a careless driver reads "nan" as channel 0
        {"exercised", "stdsadstr", {0, "nan"}, {0, "2.5"}, others},
        {"ranged", "stdsad", 0, 2.5, ""},
        {"ranged", "stdsadouble", 1, 5, ""},
        {"ranged", "stdsad", 0, 5.5, others},
        {"ranged", "stdsa", 0, 2500, others},  // the range is in sad's unit
        {"hostile", "stdsad", 0, NAN, ""},
        {"hostile", "stdsa", 1, 123456, ""},
        {"hostile", "stdsad", 2, 1, silent},
        {"hostile", "stdsb", 1, 1, faulted},
    };
    for (const auto& c : cases) {
        const std::string o = c.options;
        const Gate g = gate(o == "read-only" ? read_only() : o == "exercised" ? exercised() : o == "ranged" ? ranged() : hostile());
        const auto f = host::catalogue::find(c.call);
        ASSERT_TRUE(f) << c.call;
        EXPECT_EQ(g.refusal(*f, {c.channel, c.value}), c.refusal) << c.options << ": " << c.call << "(" << c.channel.text << ", " << c.value.text << ")";
    }
    // Readings and read-backs always pass.
    for (const char* read : {"stdrsad", "stdea", "stdnsad"})
        EXPECT_EQ(gate(read_only()).refusal(*host::catalogue::find(read), {0}), "") << read;
}

TEST_F(GateTest, MakesNoWriteItRefuses)
{
    Gate refusing = gate(read_only());
    EXPECT_FALSE(refusing.call("stdsad", {0, 1.5}));
    EXPECT_EQ(refusing.refused(), "writes outputs (--exercise-outputs)");
    EXPECT_FALSE(refusing.call_unnumbered("stdsb", {0, 1}));
    EXPECT_EQ(writes_noted(), "");

    Gate letting = gate(exercised());
    const auto v = letting.call("stdsad", {0, 1.5});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->number(), 1.5);
    EXPECT_EQ(letting.refused(), "");
    EXPECT_EQ(writes_noted(), "stdsad(0, 1.5)\n");
}

// What a worker hands the next after a fault: where a topic stands, its
// slow calls among it, and the outputs as found.
TEST(CheckState, TravelsFromOneWorkerToTheNext)
{
    CheckState s = found();
    s.faulted_calls = {"stdea(2)", "stdsadstr(\"0\", \"1e300\")"};
    s.progress = {14, 731, 3, 1, 730, 3, {{49, 400.123}, {99, 401}, {149, 1e4}}, 10000.4, "stdsadstr(\"0\", \"a b\")"};
    const std::string line = encode_state(s);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto back = decode_state(line);
    ASSERT_TRUE(back) << line;
    const TopicProgress& p = back->progress;
    EXPECT_EQ(p.topic, 14u);
    EXPECT_EQ(p.next_call, 731u);
    EXPECT_EQ(p.passed, 3);
    EXPECT_EQ(p.failed, 1);
    EXPECT_EQ(p.timed, 730);
    EXPECT_EQ(p.slow_calls, 3);
    ASSERT_EQ(p.slow.size(), 3u);
    EXPECT_EQ(p.slow[0].index, 49u);
    EXPECT_DOUBLE_EQ(p.slow[0].ms, 400.12);  // to a hundredth
    EXPECT_EQ(p.slow[2].index, 149u);
    EXPECT_EQ(p.slowest_ms, 10000.4);
    EXPECT_EQ(p.slowest_call, "stdsadstr(\"0\", \"a b\")");
    EXPECT_EQ(back->faulted_calls, s.faulted_calls);
    ASSERT_EQ(back->outputs.size(), s.outputs.size());
    EXPECT_FALSE(back->outputs[4].value);
    EXPECT_TRUE(back->outputs[6].faulted);
    // Progress with the most slow calls kept fits the fault report's line.
    TopicProgress most = s.progress;
    most.slow.assign(kMostSlowCallsKept, SlowCall{999, 99999.99});
    EXPECT_LT(encode_progress(most).size(), 700u);
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5 6 x:1 7 c", "1 2 3 4 5 6 1:1,2 7 c"}) EXPECT_FALSE(decode_progress(bad)) << bad;
}

TEST(SlowCalls, SayHowManyHowOftenAndHowLong)
{
    std::vector<SlowCall> every_50th;
    for (std::size_t i = 49; i < 1000; i += 50) every_50th.push_back({i, 400.2 + static_cast<double>(i % 3)});
    const struct {
        int slow, timed;
        double limit;
        std::vector<SlowCall> recorded;
        std::string text;
    } cases[] = {
        {20, 1000, 50, every_50th, "20 of 1,000 calls over 50 ms, every 50th, about 401 ms each"},
        {1, 33, 5, {{4, 301}}, "1 of 33 calls over 5.00 ms"},
        {1, 1, 5, {{0, 301}}, "1 of 1 call over 5.00 ms"},
        // Two are no interval yet; calls in a row have none to give.
        {2, 126, 5, {{3, 8.3}, {40, 24}}, "2 of 126 calls over 5.00 ms, from 8.30 ms to 24 ms"},
        {3, 3, 5, {{0, 300}, {1, 301}, {2, 300}}, "3 of 3 calls over 5.00 ms, about 300 ms each"},
        {3, 90, 5, {{10, 30}, {20, 31}, {31, 30}}, "3 of 90 calls over 5.00 ms, about 30 ms each"},
        // More than were recorded: no interval can be told.
        {40, 2000, 50, every_50th, "40 of 2,000 calls over 50 ms, about 401 ms each"},
        {0, 5, 0.5, {}, "0 of 5 calls over 0.500 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(slow_calls_text(c.slow, c.timed, c.limit, c.recorded), c.text);
    EXPECT_EQ(count_text(1234567), "1,234,567");
    EXPECT_EQ(count_text(999), "999");
    for (const auto& [n, text] : std::vector<std::pair<long long, std::string>>{
             {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"}, {112, "112th"}, {1001, "1,001st"}})
        EXPECT_EQ(ordinal_text(n), text);
}

}  // namespace
}  // namespace fictif::test
