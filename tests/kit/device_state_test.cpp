// The device's state in its detail, as a host reads it: each way a device
// reports a failure gives its form, the first call that answers clears it,
// a NaN answer is the error value and named, a NaN or infinite write never
// reaches the device; threads reporting and reading at once see whole texts.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "fictif.h"

namespace {

using fictif::host::DynamicLibrary;

class DeviceState : public testing::Test {
protected:
    DynamicLibrary library{FAILING_LIBRARY_FILE};
    using Read = double(FICTIF_STDCALL*)(int);
    using ReadInt = int(FICTIF_STDCALL*)(int);
    using Write = double(FICTIF_STDCALL*)(int, double);
    using Text = const char*(FICTIF_STDCALL*)();
    Read ead = library.function<Read>("stdead");
    ReadInt ea = library.function<ReadInt>("stdea");
    Write sad = library.function<Write>("stdsad");
    Read rsad = library.function<Read>("stdrsad");
    Text detail = library.function<Text>("stddetail");

    void SetUp() override
    {
        ASSERT_TRUE(library.loaded()) << library.error();
        ASSERT_TRUE(ead && ea && sad && rsad && detail);
    }
};

TEST_F(DeviceState, EachFailureShowsItsFormAndTheFirstAnswerClearsIt)
{
    EXPECT_STREQ(detail(), "Banc 3");
    // (the failing call, the detail it leaves)
    struct Case {
        int channel;
        const char* detail;
    };
    const Case cases[] = {
        {1, R"(Banc 3 \[no answer from 127\.0\.0\.1:5025 since \d\d:\d\d:\d\d: timed out after 300 ms; next try in 0\.[1-6] s\])"},
        {2, R"(Banc 3 \[bench3\.ini:14: unit: not an integer, since \d\d:\d\d:\d\d\])"},
        {0, R"(Banc 3 \[ead\(0\) returned NaN, since \d\d:\d\d:\d\d\])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ead(" + std::to_string(c.channel) + ")");
        EXPECT_EQ(ead(c.channel), FICTIF_DOUBLE_ERROR);
        const std::string shown = detail();
        EXPECT_TRUE(std::regex_match(shown, std::regex(c.detail))) << shown;
        EXPECT_EQ(ead(3), 1.5);
        EXPECT_STREQ(detail(), "Banc 3");
    }
    // A call of a channel the device does not serve is no answer of its
    // own: it leaves the state as it was.
    EXPECT_EQ(ead(2), FICTIF_DOUBLE_ERROR);
    EXPECT_EQ(ead(7), FICTIF_DOUBLE_ERROR);
    EXPECT_NE(std::string(detail()).find("bench3.ini:14"), std::string::npos);
    EXPECT_EQ(ea(0), 0);  // an int answer clears it too
    EXPECT_STREQ(detail(), "Banc 3");
}

TEST_F(DeviceState, TheNextTryCountsDownAndKeepsTheFirstFailuresTime)
{
    EXPECT_EQ(ead(1), FICTIF_DOUBLE_ERROR);
    const std::string first = detail();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(ead(2), FICTIF_DOUBLE_ERROR);  // another failure, the same outage
    const std::string second = detail();
    const std::regex since(R"(since (\d\d:\d\d:\d\d))");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(first, a, since)) << first;
    ASSERT_TRUE(std::regex_search(second, b, since)) << second;
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(ead(1), FICTIF_DOUBLE_ERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(650));
    EXPECT_NE(std::string(detail()).find("; next try at the next call]"), std::string::npos) << detail();
    EXPECT_EQ(ead(3), 1.5);
}

TEST_F(DeviceState, NanAndInfiniteWritesNeverReachTheDevice)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sad(0, 2.5), 2.5);
    // Quiet and signalling NaNs of either sign, and both infinities.
    for (const double value : {std::nan(""), -std::nan("0x5"), std::bit_cast<double>(0x7FF0000000000001ull), inf, -inf}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(sad(0, value), FICTIF_DOUBLE_ERROR);
        EXPECT_NE(std::string(detail()).find("sad(0) refused "), std::string::npos) << detail();
        EXPECT_EQ(rsad(0), 2.5);
    }
    // The largest finite double is a value.
    EXPECT_EQ(sad(0, std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
}

// Threads failing, answering and reading the detail at once (for the
// sanitizers): every detail read is the device's detail and ends within the
// kit's buffer.
TEST_F(DeviceState, ThreadsFailAnswerAndReadAtOnce)
{
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                ead((t + i) % 4);
                const char* shown = detail();
                if (std::strncmp(shown, "Banc 3", 6) != 0 || strnlen(shown, 1024) == 1024) ++bad;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(ead(3), 1.5);
    EXPECT_STREQ(detail(), "Banc 3");
}

}  // namespace
