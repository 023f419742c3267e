// The replay, loaded by a host as any driver: it answers a recording's
// readings with its channels and names, keeps what the host writes, gives no
// answer for what was not recorded or could not be read (and says where in
// its detail), and answers a tap's trace with the results it recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dynamic_library.h"
#include "fictif.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using fictif::host::DynamicLibrary;

int process_id()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

fs::path copy_named(const char* built, const fs::path& folder, const std::string& stem)
{
    const fs::path path = fictif::host::native_path(built);
    const bool elf = path.filename().string().starts_with("lib");
    const fs::path copy = folder / ((elf ? "lib" : "") + stem + path.extension().string());
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    return copy;
}

class Replay : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("replay-" + std::to_string(process_id()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        driver_ = copy_named(REPLAY_LIBRARY_FILE, folder_, "banc");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void write(const std::string& name, const std::string& bytes) { std::ofstream(folder_ / name, std::ios::binary) << bytes; }
    void replay(const std::string& recording, const std::string& settings = "")
    {
        write("session.csv", recording);
        write("banc.ini", "[replay]\nfile = session.csv\n" + settings);
    }
    std::unique_ptr<DynamicLibrary> load()
    {
        auto library = std::make_unique<DynamicLibrary>(fictif::host::utf8_path(driver_));
        EXPECT_TRUE(library->loaded()) << library->error();
        return library;
    }

    fs::path folder_;
    fs::path driver_;
};

using Int = int(FICTIF_STDCALL*)(int);
using Double = double(FICTIF_STDCALL*)(int);
using Text = const char*(FICTIF_STDCALL*)(int);
using Texts = const char*(FICTIF_STDCALL*)();

// A recording whose values hold for a long time: the replay answers the
// first row's for its first minute.
const char kRecording[] =
    "Banc 3\n"
    "t (s),stdead(0) temp\xC3\xA9rature (0 \xC3\xA0 100 \xC2\xB0" "C),stdead(2) tension (V),stdeb(1) porte,stdea(3) compteur,change\n"
    "0.0000,2.5,-2.5,1,,\"stdsad(1, 5) stdsb(2, 1)\"\n"
    "0.0000,2.5,-2.5,1,,\n"
    "60.0000,7,,0,12,\n";

TEST_F(Replay, AnswersTheRecordingWithItsChannelsAndNames)
{
    replay(kRecording);
    const auto library = load();
    EXPECT_STREQ(library->function<Texts>("stdtitre")(), "Banc 3");
    EXPECT_STREQ(library->function<Texts>("stddetail")(), "relecture de session.csv");
    // Channels up to the highest recorded, of each kind, named by the
    // recording or by their kind; the changes' writes name outputs too.
    EXPECT_STREQ(library->function<Text>("stdnead")(0), "temp\xE9rature (0 \xE0 100 \xB0" "C)");
    EXPECT_STREQ(library->function<Text>("stdnea")(1), "analog_input.1");
    EXPECT_STREQ(library->function<Text>("stdnea")(3), "compteur");
    EXPECT_STREQ(library->function<Text>("stdnea")(4), "");
    EXPECT_STREQ(library->function<Text>("stdneb")(1), "porte");
    EXPECT_STREQ(library->function<Text>("stdnsad")(1), "analog_output.1");
    EXPECT_STREQ(library->function<Text>("stdnsb")(2), "relay.2");
    EXPECT_STREQ(library->function<Text>("stdnsb")(3), "");

    const auto ead = library->function<Double>("stdead");
    const auto ea = library->function<Int>("stdea");
    EXPECT_EQ(ead(0), 2.5);
    EXPECT_EQ(ead(2), -2.5);
    // An int flavour not recorded is the double rounded half away from zero.
    EXPECT_EQ(ea(0), 3);
    EXPECT_EQ(ea(2), -3);
    // A channel not recorded, and a cell left empty, give no answer.
    EXPECT_EQ(ead(1), -777.0);
    EXPECT_EQ(ea(3), 777);
    EXPECT_EQ(library->function<Int>("stdeb")(1), 1);
    EXPECT_EQ(library->function<Int>("stdeb")(0), 777);
    EXPECT_STREQ(library->function<const char*(FICTIF_STDCALL*)(const char*)>("stdeadstr")("0"), "2.500000");
}

TEST_F(Replay, OutputsKeepWhatTheHostWritesAndChangeNoInput)
{
    replay(kRecording);
    const auto library = load();
    const auto rsad = library->function<Double>("stdrsad");
    EXPECT_EQ(rsad(1), 0.0);  // nothing written yet, nothing read back in the recording
    EXPECT_EQ(library->function<double(FICTIF_STDCALL*)(int, double)>("stdsad")(1, 7.25), 7.25);
    EXPECT_EQ(rsad(1), 7.25);
    EXPECT_EQ(library->function<Int>("stdrsa")(1), 7);
    EXPECT_EQ(library->function<int(FICTIF_STDCALL*)(int, int)>("stdsb")(2, 5), 5);
    EXPECT_EQ(library->function<Int>("stdrsb")(2), 1);
    EXPECT_EQ(library->function<Double>("stdead")(0), 2.5);
}

TEST_F(Replay, ExcelFrenchRecordingReads)
{
    replay("\xEF\xBB\xBF" "Banc 3\r\nt (s);stdead(1) tension (V);stdeb(0) porte\r\n0,0000;1,25;1\r\n30,0000;2,5;0\r\n");
    const auto library = load();
    EXPECT_EQ(library->function<Double>("stdead")(1), 1.25);
    EXPECT_STREQ(library->function<Texts>("stdtitre")(), "Banc 3");
}

TEST_F(Replay, PlaysAtItsSpeedAndLoops)
{
    // At ten times the speed the recording's three steps pass in 0.3 s,
    // each value held 0.1 s, long enough to be seen by a host under Wine;
    // looped, they start again.
    replay("t (s),stdead(0) x\n0.0000,1\n1.0000,2\n2.0000,3\n", "speed = 10\nloop = yes\n");
    const auto library = load();
    const auto ead = library->function<Double>("stdead");
    EXPECT_EQ(ead(0), 1.0);
    bool saw_each[3] = {false, false, false};
    bool back_to_the_start = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && !back_to_the_start) {
        const double v = ead(0);
        ASSERT_TRUE(v == 1 || v == 2 || v == 3) << v;
        back_to_the_start = saw_each[2] && v == 1;
        saw_each[static_cast<int>(v) - 1] = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(saw_each[0] && saw_each[1] && saw_each[2]);
    EXPECT_TRUE(back_to_the_start);
}

TEST_F(Replay, RecordingThatCannotBeReadSaysWhereAndGivesNoAnswer)
{
    struct Case {
        const char* recording;
        const char* where;  // in the detail
    };
    const Case cases[] = {
        {"t (s),stdead(0) x\n0.0000,1\n0.0500,abc\n", "session.csv:3: 'abc' is not a number"},
        {"t (s),stdead(0) x\n0.0000,1,2\n", "session.csv:2: 3 fields, not 2"},
        {"t (s),tension uC (V)\n0.0000,1\n", "session.csv:1: the column 'tension uC (V)' names no call"},
        {"Banc\nrien\n", "session.csv:2: no table headed 't (s)'"},
        {"time,process,thread,function,arguments,result,duration_us\n1.5,1,1,stdead,0,2.5,0\n",
         "session.csv:2: the time '1.5' is not the trace's"},
    };
    for (const Case& c : cases) {
        replay(c.recording);
        const auto library = load();
        const std::string detail = library->function<Texts>("stddetail")();
        EXPECT_NE(detail.find(c.where), std::string::npos) << detail;
        EXPECT_EQ(library->function<Double>("stdead")(0), -777.0) << c.where;
    }
    write("banc.ini", "[replay]\nfile = absent.csv\n");
    const auto library = load();
    const std::string detail = library->function<Texts>("stddetail")();
    EXPECT_NE(detail.find("absent.csv: cannot be read"), std::string::npos) << detail;
}

TEST_F(Replay, AnswersATapTraceWithItsRecordedResults)
{
    // A tap's trace of a host: exact numbers, quoted texts, the flavours.
    replay("time,process,thread,function,arguments,result,duration_us\n"
           "1798777847.593377,4778,4778,event,trace: on,,\n"
           "1798777847.593441,4778,4778,stdtitre,,'Appareil fictif',4\n"
           "1798777847.593458,4778,4778,stddetail,,\"'Appareil fictif, DLL'\",0\n"
           "1798777847.593495,4778,4778,stdnead,1,'EA fictive 1 (volts)',0\n"
           "1798777847.593496,4778,4778,stdnea,2,'temp\xC3\xA9rature fictive \xC2\xB0" "C',0\n"
           "1798777847.593500,4778,4778,stdead,1,3.33,0\n"
           "1798777847.593510,4778,4778,ceadstr,'2','6.660000',1\n"
           "1798777847.593520,4778,4778,stdea,2,6,0\n"
           "1798777847.593530,4778,4778,stdead,3,-777,0\n"
           "1798777847.593540,4778,4778,stdebdouble,1,1,0\n"
           "1798777847.593550,4778,4778,stdrsad,0,2.5,0\n");
    const auto library = load();
    EXPECT_STREQ(library->function<Texts>("stdtitre")(), "Appareil fictif");
    EXPECT_STREQ(library->function<Texts>("stddetail")(), "Appareil fictif, DLL");
    EXPECT_STREQ(library->function<Text>("stdnead")(1), "EA fictive 1 (volts)");
    EXPECT_STREQ(library->function<Text>("stdnea")(2), "temp\xE9rature fictive \xB0" "C");
    EXPECT_EQ(library->function<Double>("stdead")(1), 3.33);
    EXPECT_EQ(library->function<Double>("stdead")(2), 6.66);  // the text flavour's result
    EXPECT_EQ(library->function<Int>("stdea")(2), 6);
    // The error value of channel 3 is no channel: three analog inputs.
    EXPECT_STREQ(library->function<Text>("stdnea")(3), "");
    EXPECT_EQ(library->function<Int>("stdeb")(1), 1);
    EXPECT_EQ(library->function<Double>("stdrsad")(0), 2.5);
}

TEST_F(Replay, ReplaysWhatATapRecordedOfAHost)
{
    // A host's calls to fictif through a tap, then the tap's trace replayed:
    // the same answers to the same calls.
    fs::create_directories(folder_ / "real");
    fs::copy_file(fictif::host::native_path(FICTIF_LIBRARY_PATH),
                  folder_ / "real" / fictif::host::native_path(FICTIF_LIBRARY_PATH).filename());
    const fs::path tap = copy_named(TAP_LIBRARY_FILE, folder_, "spy");
    write("spy.ini", "[tap]\ndriver = real/" + fictif::host::native_path(FICTIF_LIBRARY_PATH).filename().string() + "\n");
    struct Asked {
        std::string title;
        std::string names[3];
        double ead[3];
        int ea[3], eb[2];
    } asked{};
    {
        DynamicLibrary host(fictif::host::utf8_path(tap));
        ASSERT_TRUE(host.loaded()) << host.error();
        asked.title = host.function<Texts>("stdtitre")();
        for (int ch = 0; ch < 3; ++ch) {
            asked.names[ch] = host.function<Text>("stdnead")(ch);
            asked.ead[ch] = host.function<Double>("stdead")(ch);
            asked.ea[ch] = host.function<Int>("cea")(ch);
        }
        for (int ch = 0; ch < 2; ++ch) asked.eb[ch] = host.function<Int>("stdeb")(ch);
    }
    // The trace's thread writes it; on Windows once the tap is unloaded.
    std::string trace;
    for (int tries = 0; tries < 100 && std::count(trace.begin(), trace.end(), '\n') < 13; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(folder_ / "spy.trace.csv", std::ios::binary);
        trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    replay(trace);
    const auto library = load();
    EXPECT_EQ(library->function<Texts>("stdtitre")(), asked.title);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(library->function<Text>("stdnead")(ch), asked.names[ch]) << ch;
        EXPECT_EQ(library->function<Double>("stdead")(ch), asked.ead[ch]) << ch;
        EXPECT_EQ(library->function<Int>("stdea")(ch), asked.ea[ch]) << ch;
    }
    for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(library->function<Int>("stdeb")(ch), asked.eb[ch]) << ch;
    EXPECT_STREQ(library->function<Text>("stdnea")(3), "");
}

}  // namespace
