// The RC device, loaded by path as a host loads it: its generator and switch
// drive its inputs by the circuit's physics. Each reading is checked against
// the range the physics allows between the clock readings taken before and
// after each call, so that the tests hold however loaded the machine is.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "fictif.h"
#include "monotonic_ticks.h"
#include "rc_model.h"

namespace {

using fictif::host::DynamicLibrary;
using fictif::kit::monotonic_seconds;
using Read = double(FICTIF_STDCALL*)(int);
using ReadInt = int(FICTIF_STDCALL*)(int);
using Write = double(FICTIF_STDCALL*)(int, double);
using WriteInt = int(FICTIF_STDCALL*)(int, int);

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kVoltsPerCount = 10.0 / 4095.0;

// The count of a 12-bit converter over 0-10 V, rounded to nearest.
int count_of(double volts) { return volts <= 0 ? 0 : volts >= 10 ? 4095 : static_cast<int>(std::floor(volts / kVoltsPerCount + 0.5)); }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Each test loads the library afresh: the circuit is at rest at load.
class RcCircuit : public ::testing::Test {
protected:
    DynamicLibrary library{fictif::host::host_path(RC_LIBRARY_FILE)};
    Read ead = library.function<Read>("stdead");
    ReadInt ea = library.function<ReadInt>("stdea");
    ReadInt eb = library.function<ReadInt>("stdeb");
    Write sad = library.function<Write>("stdsad");
    WriteInt sa = library.function<WriteInt>("stdsa");
    Read rsad = library.function<Read>("stdrsad");
    ReadInt rsa = library.function<ReadInt>("stdrsa");
    WriteInt sb = library.function<WriteInt>("stdsb");
    ReadInt rsb = library.function<ReadInt>("stdrsb");
    CapacitorModel capacitor;

    void SetUp() override
    {
        ASSERT_TRUE(library.loaded()) << library.error();
        ASSERT_TRUE(ead && ea && eb && sad && sa && rsad && rsa && sb && rsb);
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(ead(ch), 0.0) << "input " << ch << " at load";
        ASSERT_EQ(eb(0), 0);
        ASSERT_EQ(rsad(0), 0.0);
        ASSERT_EQ(rsb(0), 0);
    }

    // Calls `f`, recording when it ran.
    template <class F>
    auto timed(Span& when, F f)
    {
        when.before = monotonic_seconds();
        const auto result = f();
        when.after = monotonic_seconds();
        return result;
    }

    // Switches K, or sets E, and tells the model what the capacitor now
    // goes towards.
    void switch_k(bool on, double generator)
    {
        Span when{};
        timed(when, [&] { return sb(0, on ? 1 : 0); });
        capacitor.change(when, on ? generator : 0.0);
    }
    void set_e(double volts, bool k_on)
    {
        Span when{};
        ASSERT_EQ(timed(when, [&] { return sad(0, volts); }), volts);
        capacitor.change(when, k_on ? volts : 0.0);
    }

    // Reads u_C, u_R and the logic input `times` times, `ms` apart, each
    // within what the physics allows when it was read; the last u_C read.
    double follow(double applied, int times, int ms)
    {
        double last = 0;
        for (int i = 0; i < times; ++i) {
            Span when{};
            const double u_c = timed(when, [&] { return ead(1); });
            const Range expected = capacitor.at(when);
            EXPECT_TRUE(expected.contains(u_c)) << "u_C " << u_c << " not in [" << expected.lo << ", " << expected.hi << "]";
            const double u_r = timed(when, [&] { return ead(2); });
            const Range c = capacitor.at(when);
            EXPECT_TRUE((Range{applied - c.hi, applied - c.lo}.contains(u_r))) << "u_R " << u_r;
            const int count = timed(when, [&] { return ea(1); });
            EXPECT_GE(count, count_of(capacitor.at(when).lo));
            EXPECT_LE(count, count_of(capacitor.at(when).hi));
            const int logic = timed(when, [&] { return eb(0); });
            const Range at_logic = capacitor.at(when);
            if (at_logic.lo >= 2.5 || at_logic.hi < 2.5) {
                EXPECT_EQ(logic, at_logic.lo >= 2.5 ? 1 : 0) << "u_C in [" << at_logic.lo << ", " << at_logic.hi << "]";
            }
            EXPECT_EQ(ead(0), applied);
            last = u_c;
            pause_ms(ms);
        }
        return last;
    }
};

TEST_F(RcCircuit, ChargesThroughTheResistorWhenTheSwitchCloses)
{
    set_e(5, false);
    EXPECT_EQ(follow(0, 2, 20), 0.0) << "an open switch applies nothing";
    switch_k(true, 5);
    EXPECT_EQ(rsb(0), 1);
    const double charged = follow(5, 8, 40);
    EXPECT_GT(charged, 1.0) << "about 5 (1 - e^-0.3) after 0.3 s";
}

TEST_F(RcCircuit, DischargesThroughTheResistorWhenTheSwitchOpens)
{
    set_e(10, false);
    switch_k(true, 10);
    pause_ms(300);
    switch_k(false, 10);
    EXPECT_EQ(rsad(0), 10.0) << "the generator keeps its voltage, disconnected";
    follow(0, 6, 40);
    EXPECT_LT(ead(2), 0.0) << "u_R = -u_C while discharging";
    // u_R's converter spans -10 to 10 V: 2047.5 counts is 0 V.
    const int count = ea(2);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 2048) << "a negative u_R reads below the middle of its range";
}

// E changes while K is on, in volts then in counts: each write starts a new
// segment from where the capacitor is.
TEST_F(RcCircuit, EachWriteOfTheGeneratorStartsAFreshCurve)
{
    set_e(10, false);
    switch_k(true, 10);
    follow(10, 6, 50);  // past 2.5 V
    set_e(1, true);  // u_R turns negative: the capacitor gives back through R
    follow(1, 4, 40);
    EXPECT_LT(ead(2), 0.0);
    Span when{};
    EXPECT_EQ(timed(when, [&] { return sa(0, 2457); }), 2457);  // 6 V
    capacitor.change(when, 2457 * kVoltsPerCount);
    follow(2457 * kVoltsPerCount, 4, 40);
}

TEST_F(RcCircuit, TheLogicInputSwitchesAt2_5Volts)
{
    set_e(10, false);
    switch_k(true, 10);
    // Crosses 2.5 V after ln(4/3) s = 0.29 s.
    for (int i = 0; i < 200 && capacitor.at({monotonic_seconds(), monotonic_seconds()}).lo < 2.6; ++i) follow(10, 1, 10);
    EXPECT_EQ(eb(0), 1);
    set_e(2.5, true);  // from above: u_C stays above 2.5 V
    follow(2.5, 4, 20);
    EXPECT_EQ(eb(0), 1);
    switch_k(false, 2.5);
    for (int i = 0; i < 200 && capacitor.at({monotonic_seconds(), monotonic_seconds()}).hi > 2.4; ++i) follow(0, 1, 10);
    EXPECT_EQ(eb(0), 0);
}

// A NaN or an infinity is no voltage: the write is refused before the
// circuit sees it, the generator keeps what it held, the physics goes on,
// and the detail says what was refused.
TEST_F(RcCircuit, ANanOrInfiniteVoltageIsRefusedAndTheGeneratorKeepsItsValue)
{
    const auto detail = library.function<const char*(FICTIF_STDCALL*)()>("stddetail");
    const auto sadstr = library.function<const char*(FICTIF_STDCALL*)(const char*, const char*)>("stdsadstr");
    ASSERT_TRUE(detail && sadstr);
    set_e(7.5, false);
    switch_k(true, 7.5);
    struct Case {
        double written;
        const char* said;
    };
    for (const Case& c : {Case{kNan, "sad(0) refused NaN"}, Case{kInf, "sad(0) refused inf"}, Case{-kInf, "sad(0) refused -inf"}}) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(sad(0, c.written), FICTIF_DOUBLE_ERROR);
        EXPECT_NE(std::string(detail()).find(c.said), std::string::npos) << detail();
        EXPECT_EQ(rsad(0), 7.5);  // an answer: the state clears
        EXPECT_EQ(std::string(detail()).find('['), std::string::npos) << detail();
    }
    EXPECT_STREQ(sadstr("0", "nan"), "-777.000000");
    EXPECT_STREQ(sadstr("0", "1e400"), "-777.000000");  // no double: an infinity
    EXPECT_EQ(rsad(0), 7.5);
    follow(7.5, 3, 30);
}

TEST_F(RcCircuit, TheGeneratorIsClampedTo0To10VoltsAndReadsBackInEachUnit)
{
    struct Case {
        double written, stored;
        int count;  // rsa's read-back
    };
    const Case volts[] = {
        {5, 5, 2048},          // 2047.5 counts: halves round up
        {2.5, 2.5, 1024},      // 1023.75
        {-1, 0, 0}, {11, 10, 4095}, {1e300, 10, 4095}, {-1e300, 0, 0},
        {0.49 * kVoltsPerCount, 0.49 * kVoltsPerCount, 0}, {0.51 * kVoltsPerCount, 0.51 * kVoltsPerCount, 1},
        {-0.0, 0, 0},
    };
    sb(0, 1);  // input 0 reads E, through its own converter
    for (const Case& c : volts) {
        SCOPED_TRACE("sad(0, " + std::to_string(c.written) + ")");
        EXPECT_EQ(sad(0, c.written), c.stored);
        EXPECT_EQ(rsad(0), c.stored);
        EXPECT_EQ(rsa(0), c.count);
        EXPECT_EQ(ead(0), c.stored);
        EXPECT_EQ(ea(0), c.count);
    }
    struct CountCase {
        int written, stored;
    };
    const CountCase counts[] = {{0, 0}, {1, 1}, {2457, 2457}, {4095, 4095}, {4096, 4095}, {-1, 0}, {INT_MAX, 4095}, {INT_MIN, 0}};
    for (const CountCase& c : counts) {
        SCOPED_TRACE("sa(0, " + std::to_string(c.written) + ")");
        EXPECT_EQ(sa(0, c.written), c.stored);
        EXPECT_EQ(rsa(0), c.stored);
        EXPECT_NEAR(rsad(0), c.stored * kVoltsPerCount, 1e-12);
        EXPECT_EQ(ea(0), c.stored);
    }
    // The other flavours reach the same generator.
    const auto sadstr = library.function<const char*(FICTIF_STDCALL*)(const char*, const char*)>("stdsadstr");
    const auto csadouble = library.function<double(FICTIF_CDECL*)(double, double)>("csadouble");
    ASSERT_TRUE(sadstr && csadouble);
    EXPECT_STREQ(sadstr("0", "1e300"), "10.000000");
    EXPECT_STREQ(sadstr("0", "3.3"), "3.300000");
    EXPECT_EQ(csadouble(0, -2), 0.0);
    EXPECT_EQ(csadouble(0, 7.5), 7.5);
    EXPECT_EQ(rsa(0), 3071);  // 3070.125
}

TEST_F(RcCircuit, ChannelsItDoesNotHaveGiveTheErrorValues)
{
    for (const int ch : {-1, 3, INT_MAX, INT_MIN}) {
        SCOPED_TRACE("analog input " + std::to_string(ch));
        EXPECT_EQ(ea(ch), FICTIF_INT_ERROR);
        EXPECT_EQ(ead(ch), FICTIF_DOUBLE_ERROR);
    }
    for (const int ch : {-1, 1, INT_MAX}) {
        SCOPED_TRACE("output, binary input or relay " + std::to_string(ch));
        EXPECT_EQ(eb(ch), FICTIF_INT_ERROR);
        EXPECT_EQ(sa(ch, 100), FICTIF_INT_ERROR);
        EXPECT_EQ(sad(ch, 1.0), FICTIF_DOUBLE_ERROR);
        EXPECT_EQ(rsa(ch), FICTIF_INT_ERROR);
        EXPECT_EQ(rsad(ch), FICTIF_DOUBLE_ERROR);
        EXPECT_EQ(sb(ch, 1), 1) << "a relay write returns its value on any channel";
        EXPECT_EQ(rsb(ch), FICTIF_INT_ERROR);
    }
    // None of them touched the circuit.
    EXPECT_EQ(rsad(0), 0.0);
    EXPECT_EQ(rsb(0), 0);
}

// Hosts call from several threads: every reading stays one the circuit can
// give (0 to 10 V on the capacitor, u_R within +-10 V), never a torn state.
TEST_F(RcCircuit, ThreadsSwitchingAndReadingSeeASoundCircuit)
{
    std::atomic<bool> sound{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t == 0) sad(0, (i % 11) * 1.0);
                if (t == 1) sb(0, i % 3);
                const double u_c = ead(1), u_r = ead(2);
                if (!(u_c >= 0 && u_c <= 10 && u_r >= -10 && u_r <= 10)) sound = false;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(sound);
}

// A bench's R changed while the host runs applies without unloading: with
// R C = 1 s the capacitor would need 7 s to come within 10 mV of E; once
// R is 10 ohms (R C = 1 ms) it is there at once. The charge goes on from
// where it was: u_C never falls at the change.
TEST(RcCircuitSettings, ANewRAppliesWhileTheDriverStaysLoaded)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("rc-live-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                         "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    const fs::path built = fictif::host::native_path(RC_LIBRARY_FILE);
    const std::string name = built.filename().string().starts_with("lib") ? "libbench_live" : "bench_live";
    const fs::path copy = folder / (name + built.extension().string());
    fs::copy_file(built, copy);
    const auto write_ini = [&](const char* text) { std::ofstream(folder / "bench_live.ini", std::ios::binary) << text; };
    write_ini("[circuit]\nR = 10000\nC = 100e-6\n");
    {
        DynamicLibrary library(fictif::host::utf8_path(copy));
        ASSERT_TRUE(library.loaded()) << library.error();
        const auto ead = library.function<Read>("stdead");
        const auto sad = library.function<Write>("stdsad");
        const auto sb = library.function<WriteInt>("stdsb");
        ASSERT_EQ(sad(0, 10), 10);
        sb(0, 1);
        pause_ms(50);
        const double before = ead(1);
        EXPECT_LT(before, 9.0);
        write_ini("[circuit]\nR = 10\nC = 100e-6\n");
        double u_c = before;
        bool never_fell = true;
        for (int i = 0; i < 300 && u_c < 9.99; ++i) {
            pause_ms(10);
            const double now = ead(1);
            never_fell = never_fell && now >= u_c;
            u_c = now;
        }
        EXPECT_GE(u_c, 9.99) << "R = 10 ohms did not apply within 3 s";
        EXPECT_TRUE(never_fell);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
