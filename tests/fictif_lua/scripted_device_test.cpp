// The scripted device as a host meets it: a renamed copy of the driver in a
// folder of its own, with a script the test writes and rewrites.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "fictif.h"
#include "fp_registers.h"

namespace {

namespace fs = std::filesystem;
using fictif::host::DynamicLibrary;
using Clock = std::chrono::steady_clock;
using ReadDouble = double(FICTIF_STDCALL*)(int);
using WriteDouble = double(FICTIF_STDCALL*)(int, double);
using WriteInt = int(FICTIF_STDCALL*)(int, int);
using Text = const char*(FICTIF_STDCALL*)();
using ReadInt = int(FICTIF_STDCALL*)(int);
using Name = const char*(FICTIF_STDCALL*)(int);

#ifdef _WIN32
constexpr const char* kPrefix = "";
constexpr const char* kSuffix = ".dll";
#else
constexpr const char* kPrefix = "lib";
constexpr const char* kSuffix = ".so";
#endif

void write_file(const fs::path& path, const std::string& text)
{
    // Written beside, then moved in place: a reader never sees half a file.
    fs::path partial = path;
    partial += ".partial";
    // The temporary stream is closed at the end of this statement, so the text is flushed before
    // the rename moves it.
    std::ofstream(partial, std::ios::binary) << text;
    fs::rename(partial, path);
}

// A folder holding the driver renamed `name`, and its script.
class ScriptFolder : public testing::Test {
protected:
    fs::path folder;

    void SetUp() override
    {
        std::string name = "fictif-lua-";
        // The test's name and the clock's tick count keep tests and repeated runs out of one
        // another's folders.
        name.append(testing::UnitTest::GetInstance()->current_test_info()->name())
            .append("-")
            .append(std::to_string(Clock::now().time_since_epoch().count()));
        folder = fs::temp_directory_path() / name;
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // Unload first: Windows refuses to delete a DLL that is still loaded. The error_code
        // overload then keeps a failed cleanup from throwing.
        library.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // `name` has no extension and must be the one given to load(), since script and driver copy
    // are paired by their common stem. Calling it again replaces the script under a running
    // driver.
    void write_script(const std::string& name, const std::string& text)
    {
        fs::path script = folder / name;
        script += ".lua";
        write_file(script, text);
    }

    // Copies the driver into the folder as `name` and loads the copy. copy_file throws if the
    // target exists, so a test can load a given name once. The tests write the script before they
    // call this.
    DynamicLibrary& load(const std::string& name)
    {
        std::string file = kPrefix;
        file.append(name).append(kSuffix);
        const fs::path driver = folder / file;
        fs::copy_file(FICTIF_LUA_FILE, driver);
        library = std::make_unique<DynamicLibrary>(driver.string());
        EXPECT_TRUE(library->loaded()) << library->error();
        return *library;
    }

    // Needs load() to have run, as `library` is null before it. The pointer returned is good until
    // TearDown unloads the driver.
    template <class Fn>
    Fn f(const char* name) const
    {
        return library->function<Fn>(name);
    }

    std::string detail() const { return f<Text>("stddetail")(); }

    std::unique_ptr<DynamicLibrary> library;
};

// Asks `seen` until it holds, for at most `bound`: the seconds it took, or
// -1 if it never held.
double seconds_until(const std::function<bool()>& seen, std::chrono::milliseconds bound)
{
    const auto start = Clock::now();
    // The bound is checked before each question, not during it, so a slow `seen` can overrun it. A
    // success gives zero or more, which is why callers can test the result against 0.0.
    while (Clock::now() - start < bound) {
        if (seen()) return std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

// `calls` is local to the chunk, so running the script afresh restarts it at 0. Reading channel 0
// returns the version and leaves the count alone.
constexpr char kCounter[] = R"(
local calls = 0
return {analog_inputs = {"version", "calls"}, ead = function(channel)
  if channel == 0 then return VERSION end
  calls = calls + 1
  return calls
end}
)";

// The assignment has to come first, because the ead function in kCounter reads VERSION as a
// global.
std::string counter_version(int version)
{
    std::string text = "VERSION = ";
    text.append(std::to_string(version)).append("\n").append(kCounter);
    return text;
}

TEST_F(ScriptFolder, AnEditIsSeenByEveryThreadAndKeepsNoState)
{
    write_script("live", counter_version(1));
    load("live");
    const auto ead = f<ReadDouble>("stdead");
    ASSERT_EQ(ead(0), 1.0);
    // Ten readings bring the count to 10, so the next one must answer 11: state lasts between
    // calls as long as the script is unchanged.
    for (int i = 0; i < 10; ++i) ead(1);
    ASSERT_EQ(ead(1), 11.0);

    // Eight host threads read while the script is rewritten: each sees
    // version 1, then version 2 for good, never anything else.
    constexpr int kThreads = 8;
    std::atomic<bool> written{false};
    // Counted in atomics and checked after the join, so the reading threads make no assertions
    // themselves.
    std::atomic<int> torn{0}, went_back{0}, saw_new{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            bool seen_2 = false;
            const auto start = Clock::now();
            while (Clock::now() - start < std::chrono::seconds(5)) {
                const double v = ead(0);
                if (v != 1.0 && v != 2.0) ++torn;
                if (v == 1.0 && seen_2) ++went_back;
                // The comma keeps both steps under the if: a thread adds itself to `saw_new` once,
                // at its first sight of version 2.
                if (v == 2.0 && !seen_2) seen_2 = true, ++saw_new;
                // A thread that has seen version 2 goes on reading until the writer is done, which
                // gives a return to version 1 the chance to show. The five second loop bound ends
                // a thread that never sees the edit.
                if (seen_2 && written) break;
            }
        });
    }
    // Leaves the threads time to read version 1 before the edit, so the change happens under load.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_script("live", counter_version(2));
    written = true;
    const double seen = seconds_until([&] { return saw_new.load() == kThreads; }, std::chrono::seconds(5));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(went_back, 0);
    EXPECT_EQ(saw_new, kThreads);
    std::printf("edit seen by all %d threads %.0f ms after it was written\n", kThreads, 1000 * seen);
    EXPECT_EQ(ead(1), 1.0);  // the new version counts from nothing
}

TEST_F(ScriptFolder, ARunawayGivesNoAnswerAndAFixedScriptAnswers)
{
    write_script("loop", R"(return {analog_inputs = {"a"}, ead = function() while true do end end})");
    load("loop");
    const auto ead = f<ReadDouble>("stdead");
    const auto start = Clock::now();
    EXPECT_EQ(ead(0), -777.0);
    std::printf("runaway cut after %.1f ms\n", 1000 * std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_EQ(ead(0), -777.0);  // cut again: each call has its own budget
    EXPECT_NE(std::string(f<Text>("stddetail")()).find("loop.lua:1: the script ran for more than 20 ms"),
              std::string::npos)
        << f<Text>("stddetail")();
    write_script("loop", R"(return {analog_inputs = {"a"}, ead = function() return 4.5 end})");
    EXPECT_GE(seconds_until([&] { return ead(0) == 4.5; }, std::chrono::seconds(5)), 0.0);
    EXPECT_STREQ(f<Text>("stddetail")(), "");
}


// One operation that fails in one state of the device: that call gives no
// answer and the detail says why, at the script's line; the others answer
// all the while, and the failing one answers again once the state changes,
// with no edit.
TEST_F(ScriptFolder, AFailingCallLeavesTheOthersAnswering)
{
    write_script("moody", R"(local mode = 0
local device = {title = "humeur", detail = "selon le mode", analog_inputs = {"a"}, analog_outputs = {"mode"}}
function device.ead()
  if mode == 1 then return nothing.here end
  if mode == 2 then while true do end end
  if mode == 3 then return string.find(string.rep("a", 300), "(.-)(.-)(.-)(.-)b") end
  if mode == 4 then local x = fictif.clamp(nil, 0, 1) return x end
  if mode == 5 then pcall(function() while true do end end) return 9 end
  if mode == 6 then return fictif.clamp(nil, 0, 1) end
  if mode == 7 then calls = (calls or 0) + 1 if calls % 2 == 1 then error("one in two") end end
  return 1.5
end
function device.ea() return 7 end
function device.sa(_, v) mode = v return v end
function device.rsa() return mode end
return device
)");
    load("moody");
    const auto ead = f<ReadDouble>("stdead");
    const auto ea = f<ReadInt>("stdea");
    const auto sa = f<WriteInt>("stdsa");
    const auto rsa = f<ReadInt>("stdrsa");
    ASSERT_EQ(ead(0), 1.5) << detail();
    // (mode, what the detail says after "selon le mode [")
    const std::pair<int, std::string> failures[] = {
        {1, "moody.lua:4: attempt to index a nil value (global 'nothing')"},
        {2, "moody.lua:5: the script ran for more than 20 ms and was stopped"},
        {3, "moody.lua:6: in string.find: the script ran for more than 20 ms and was stopped"},
        {4, "moody.lua:7: in fictif.clamp: attempt to compare number with nil"},
        {5, "moody.lua:8: the script ran for more than 20 ms and was stopped"},
        {6, "moody.lua: in fictif.clamp, called by a return: attempt to compare number with nil"},
    };
    for (const auto& [mode, message] : failures) {
        sa(0, mode);
        const auto start = Clock::now();
        EXPECT_EQ(ead(0), -777.0) << mode;
        const double ms = 1000 * std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(ms, 5000.0) << mode;  // the budget is 20 ms; uncut, the pattern takes minutes
        EXPECT_EQ(detail().rfind("selon le mode [" + message, 0), 0u) << detail();
        EXPECT_EQ(ea(0), 7) << mode;
        EXPECT_EQ(rsa(0), mode);
        EXPECT_EQ(ead(0), -777.0) << mode;  // the next call fails too, and answers nothing
        sa(0, 0);
        EXPECT_EQ(ead(0), 1.5) << mode;
        EXPECT_EQ(detail(), "selon le mode") << mode;
    }
    // Failing and answering in turn, as over an hour's acquisition: the
    // detail goes from one text to the other, and the driver's memory stays
    // as it was (the C runtime's count of what is allocated, on linux).
    sa(0, 7);
    std::set<std::string> details;
#ifdef __GLIBC__
    const std::size_t before = mallinfo2().uordblks;
#endif
    for (int i = 0; i < 10000; ++i) {
        if (ead(0) != (i % 2 == 0 ? -777.0 : 1.5)) ADD_FAILURE() << i;
        if (i < 10) details.insert(detail());
    }
    EXPECT_EQ(details.size(), 2u);
#ifdef __GLIBC__
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + (512u << 10)) << before << " -> " << after << " bytes";
#endif
}

// A binary input or a relay answers false or true, 0 or 1; another number
// is that call's error. A NUL in a name becomes "?".
TEST_F(ScriptFolder, BinaryAnswersAreZeroOrOne)
{
    write_script("binary", R"(local answers = {true, false, 1, 0, 1.0, 5, -1, 0.5}
return {binary_inputs = {"b\0c"}, relays = {"r"},
  eb = function() return answers[fictif.case] end, rsb = function() return answers[fictif.case] end,
  sb = function(_, v) fictif.case = v return v end}
)");
    load("binary");
    EXPECT_STREQ(f<Name>("stdneb")(0), "b?c");
    const auto eb = f<ReadInt>("stdeb");
    const auto rsb = f<ReadInt>("stdrsb");
    const auto sb = f<WriteInt>("stdsb");
    const int expected[] = {1, 0, 1, 0, 1, 777, 777, 777};
    for (int i = 0; i < 8; ++i) {
        sb(0, i + 1);
        EXPECT_EQ(eb(0), expected[i]) << i + 1;
        EXPECT_EQ(rsb(0), expected[i]) << i + 1;
    }
    EXPECT_NE(detail().find("binary.lua:3: eb(0) returned"), std::string::npos) << detail();
    sb(0, 6);  // -1: the text flavour gives the error value, not a number
    EXPECT_STREQ(f<const char*(FICTIF_STDCALL*)(const char*)>("stdebstr")("0"), "777.000000");
}

// Saving the script again, even for a comment, keeps what the host set:
// the new script is given the host's last writes before any reading.
TEST_F(ScriptFolder, AnEditKeepsTheHostsOutputsAndRelays)
{
    const std::string heater = R"(local power, on, count, order = 0.0, 0, 0, ""
return {analog_inputs = {"temperature", "writes"}, analog_outputs = {"power", "fan"}, relays = {"heater"},
  ead = function(channel)
    if channel == 1 then return count end
    return 20 + (on == 1 and power or 0)
  end,
  sad = function(channel, v) if channel == 0 then power = v end count = count + 1 return v end,
  sa = function(_, v) count = count + 100 return v end,
  rsad = function() return power end,
  sb = function(_, v) on = v count = count + 1 return v end,
  rsb = function() return on end,
}
)";
    write_script("heater", heater);
    load("heater");
    const auto ead = f<ReadDouble>("stdead");
    const auto sad = f<WriteDouble>("stdsad");
    const auto sb = f<WriteInt>("stdsb");
    sad(0, 5.0);
    sb(0, 1);
    sad(0, 10.0);  // the last write of a channel is the one kept
    sad(1, 2.0);
    ASSERT_EQ(ead(0), 30.0);
    write_script("heater", "-- a comment\n" + heater);
    // Reloaded (its counter starts again) with power 10 and the heater on:
    // three writes made again, in the host's order, by the flavour it used.
    EXPECT_GE(seconds_until([&] { return ead(1) == 3.0; }, std::chrono::seconds(5)), 0.0) << ead(1);
    EXPECT_EQ(ead(0), 30.0);
    EXPECT_EQ(f<ReadDouble>("stdrsad")(0), 10.0);
    EXPECT_EQ(f<ReadInt>("stdrsb")(0), 1);
}

// Windows Notepad's files: with a byte-order mark, and saved as "ANSI"
// (Windows-1252), whose accents stay accents; the detail says how the file
// was read.
TEST_F(ScriptFolder, NotepadsFilesLoad)
{
    write_script("bom", "\xEF\xBB\xBFreturn {title = \"caf\xC3\xA9\", analog_inputs = {\"a\"}, ead = function() return 1 end}\n");
    load("bom");
    EXPECT_EQ(f<ReadDouble>("stdead")(0), 1.0) << detail();
    EXPECT_STREQ(f<Text>("stdtitre")(), "caf\xE9");
    EXPECT_STREQ(f<Text>("stddetail")(), "");
    library.reset();
    write_script("ansi", "-- \x80 et \x9C\nreturn {title = \"caf\xE9\", detail = \"\xE0 90 \xB0" "C\", analog_inputs = {\"temp\xE9rature\"},\n"
                         "  ead = function() return #\"\xE9\" end}\n");
    load("ansi");
    EXPECT_EQ(f<ReadDouble>("stdead")(0), 2.0) << detail();  // "é" is two bytes of UTF-8 to the script
    EXPECT_STREQ(f<Text>("stdtitre")(), "caf\xE9");
    EXPECT_STREQ(f<Name>("stdnea")(0), "temp\xE9rature");
    EXPECT_EQ(detail(), "\xE0 90 \xB0" "C [ansi.lua is not UTF-8: read as Windows-1252]");
}

// The texts a host reads run outside the floating-point guard: under a
// Pascal host's MXCSR, flags clear, they leave every flag as it was, also
// on the calls that read the script again.
TEST_F(ScriptFolder, TheTextOperationsLeaveTheHostsFlags)
{
    write_script("texts", R"(return {title = "t", analog_inputs = {"a"}, relays = {"r"}, ead = function() return 1 / 3 end})");
    load("texts");
    const auto ead = f<ReadDouble>("stdead");
    ASSERT_NE(ead(0), -777.0) << detail();
    using fictif::host::FpControl;
    const FpControl host = FpControl::read();
    FpControl pascal = host;
    pascal.mxcsr = 0x1900;
    const auto start = Clock::now();
    int calls = 0;
    // Past a reading of the file (every 250 ms), so that the clock's check
    // and the reading are among the calls.
    while (Clock::now() - start < std::chrono::milliseconds(300)) {
        for (const char* name : {"stdnea", "stdnead", "stdnsb"}) {
            pascal.write();
            f<Name>(name)(0);
            const std::uint32_t after = FpControl::read().mxcsr;
            host.write();
            ASSERT_EQ(after, 0x1900u) << name;
            ++calls;
        }
        for (const char* name : {"stdtitre", "stddetail"}) {
            pascal.write();
            f<Text>(name)();
            const std::uint32_t after = FpControl::read().mxcsr;
            host.write();
            ASSERT_EQ(after, 0x1900u) << name;
            ++calls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(calls, 0);
}

// The RC experiment on a clock the test sets (analog output 1): its
// readings are the circuit's closed form at those instants.
TEST_F(ScriptFolder, TheRcExperimentIsTheCircuitsClosedForm)
{
    fs::copy_file(fs::path(FICTIF_LUA_EXAMPLES) / "rc_charge.lua", folder / "rc_charge.lua");
    write_script("rc_on_a_set_clock", R"(
local t = 0
fictif.now = function() return t end
local rc = require("rc_charge")
local on_a_clock = setmetatable({analog_outputs = {"E", "clock"}}, {__index = rc})
function on_a_clock.sad(channel, v)
  if channel == 1 then t = v return v end
  return rc.sad(channel, v)
end
return on_a_clock
)");
    load("rc_on_a_set_clock");
    ASSERT_STREQ(f<Text>("stddetail")(), "Charge d'un condensateur : g\xE9n\xE9rateur E, interrupteur K, R = 10 kohms, C = 100 \xB5" "F, tau = 1 s");
    const auto sad = f<WriteDouble>("stdsad");
    const auto sb = f<WriteInt>("stdsb");
    const auto ead = f<ReadDouble>("stdead");
    // (time, what happens then): E = 5 V and K closed at 0, K open at 1.5 s.
    sad(1, 0.0);
    sad(0, 5.0);
    sb(0, 1);
    const double tau = 1.0;
    for (const double t : {0.0, 0.25, 0.5, 1.0, 1.5}) {
        sad(1, t);
        const double u = 5.0 * (1.0 - std::exp(-t / tau));
        EXPECT_NEAR(ead(1), u, 1e-9) << "t = " << t;
        EXPECT_NEAR(ead(2), 5.0 - u, 1e-9) << "t = " << t;
        EXPECT_EQ(ead(0), 5.0);
    }
    sb(0, 0);
    const double at_open = 5.0 * (1.0 - std::exp(-1.5 / tau));
    for (const double t : {1.5, 2.0, 4.0}) {
        sad(1, t);
        EXPECT_NEAR(ead(1), at_open * std::exp(-(t - 1.5) / tau), 1e-9) << "t = " << t;
        EXPECT_EQ(ead(0), 0.0);
    }
}

// The noise: xoshiro256** seeded by splitmix64, the same bits on every
// target, computed here on their own.
struct Xoshiro {
    std::uint64_t s[4];
    // Each of the four state words comes from one splitmix64 step, which advances the seed and
    // then mixes a copy of it.
    explicit Xoshiro(std::uint64_t seed)
    {
        for (auto& word : s) {
            std::uint64_t z = (seed += 0x9E3779B97F4A7C15u);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
        }
    }
    // `k` must lie from 1 to 63, since 0 would shift by 64 bits, which is undefined. The calls
    // here use 7 and 45.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    double unit()
    {
        // Both values are taken from s[1] before the next line changes it.
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
        // The commas run left to right and later steps read words that earlier ones have updated,
        // so reordering them gives another sequence.
        s[2] ^= s[0], s[3] ^= s[1], s[1] ^= s[2], s[0] ^= s[3], s[2] ^= t, s[3] = rotl(s[3], 45);
        // Keeps the top 53 bits, as many as a double's significand holds, so the conversion is
        // exact. The result runs from 0 to 1 - 2^-53 and never reaches 1.
        return static_cast<double>(result >> 11) * 0x1p-53;
    }
};

TEST_F(ScriptFolder, OneSeedGivesOneSequence)
{
    write_script("noise", R"(
fictif.seed(12345)
return {analog_inputs = {"uniform", "gauss"}, ead = function(channel)
  if channel == 0 then return fictif.uniform(-1, 3) end
  return fictif.gauss(2)
end}
)");
    load("noise");
    const auto ead = f<ReadDouble>("stdead");
    Xoshiro expected(12345);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ead(0), -1.0 + 4.0 * expected.unit()) << i;
    // `expected` carries on from the hundred uniform draws, as the script's generator does, so one
    // draw too many or too few would spoil the readings that follow.
    for (int i = 0; i < 100; ++i) {
        double u, v, s;
        // The polar method: pairs outside the unit circle, and s = 0 where the logarithm fails,
        // are drawn again. Rejected pairs use up draws too, so both sides must reject the same
        // ones.
        do {
            u = 2 * expected.unit() - 1, v = 2 * expected.unit() - 1, s = u * u + v * v;
        } while (!(s > 0 && s < 1));
        // The 2 in front is the deviation passed to fictif.gauss. The second deviate that `v`
        // could give is dropped, and the next reading draws a new pair.
        const double gauss = 2 * u * std::sqrt(-2 * std::log(s) / s);
        // Allows for a last-digit difference in the logarithm; the uniform readings above are
        // compared exactly.
        EXPECT_NEAR(ead(1), gauss, 1e-13 * (1 + std::fabs(gauss))) << i;
    }
}

// Numbers to text and back, as a script writes them, byte for byte the
// same on every target; and the helpers' handling of NaN.
TEST_F(ScriptFolder, NumberTextsAreTheKitsOwn)
{
    write_script("texts", R"(
local texts = {
  {tostring(1.5), "1.5"}, {tostring(10 / 2), "5.0"}, {tostring(1e300), "1e+300"}, {tostring(-0.0), "-0.0"},
  {tostring(1 / 3), "0.33333333333333"}, {tostring(0 / 0):gsub("-", ""), "nan"}, {tostring(1 / 0), "inf"},
  {string.format("%5.2f|%-6d|%+.3e|%g|%x", 3.14159, 42, 12345.678, 1e-5, 255), " 3.14|42    |+1.235e+04|1e-05|ff"},
  {string.format("%a", 1.0), "0x1p+0"}, {string.format("%08.3f", -2.5), "-002.500"},
  {string.format("%q", 0.1), "0x1.999999999999ap-4"},
  {tostring(tonumber("  2.5e3  ")), "2500.0"}, {tostring(tonumber("0x1p4")), "16.0"}, {tostring(tonumber("1,5")), "nil"},
  {tostring(tonumber("0.1") + tonumber("0.2")), "0.3"}, {string.format("%.17g", tonumber("0.1")), "0.10000000000000001"},
  -- The helpers hold NaN at the low end, as any other value outside.
  {tostring(fictif.clamp(0 / 0, 2, 3)), "2"}, {tostring(fictif.clamp(11, 0, 10)), "10"}, {tostring(fictif.clamp(-1, 0, 10)), "0"},
  {string.format("%s %s", fictif.quantize(0 / 0, 12, -1, 1)), "-1.0 0"},
}
for i, pair in ipairs(texts) do
  if pair[1] ~= pair[2] then error(i .. ": " .. pair[1] .. " is not " .. pair[2]) end
end
return {analog_inputs = {"ok"}, ead = function() return #texts end}
)");
    load("texts");
    EXPECT_EQ(f<ReadDouble>("stdead")(0), 20.0) << f<Text>("stddetail")();
}

}  // namespace
