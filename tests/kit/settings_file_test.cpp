// A driver reads <its own name>.ini beside its own file, whatever it was
// renamed to, and says what it could not read: the settings device, copied
// as bench3, reads bench3.ini; each value comes back through an input, each
// problem in its detail.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "fictif.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Puts the process number in the folder's name, so that two test processes running side by side do
// not share files.
int process_id()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

// What the settings device shows of its settings.
struct Shown {
    // A copy of the text, since the pointer stddetail returns belongs to a library that is
    // unloaded before the test looks at it.
    std::string detail;
    int port, timeout_ms, offset;
    double gain;
    // offset_given is 1 when the file gives an offset and FICTIF_INT_ERROR when it does not, which
    // tells a written 0 from the default 0.
    int invert, offset_given;
};

class SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: on Windows a driver whose trace thread still
        // writes stays loaded a moment after the test, and its folder with it.
        folder_ = fs::temp_directory_path() / ("settings-file-" + std::to_string(process_id()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path built = fictif::host::native_path(SETTINGS_LIBRARY_FILE);
        // bench3.dll on Windows, libbench3.so elsewhere: the copy's name is
        // the settings file's.
        const std::string name = built.filename().string().starts_with("lib") ? "libbench3" : "bench3";
        library_ = folder_ / (name + built.extension().string());
        fs::copy_file(built, library_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Binary mode keeps the bytes as given: on Windows, text mode would turn each \n into \r\n.
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // driver is loaded.
    void write_settings(const std::string& bytes)
    {
        std::ofstream(folder_ / "bench3.ini", std::ios::binary) << bytes;
    }

    // Loads the copy, asks it for each setting and unloads it on return. If the load fails, the
    // test is marked failed and gets zeros and an empty detail; ASSERT_TRUE cannot be used here,
    // because it returns no value.
    Shown shown()
    {
        fictif::host::DynamicLibrary library(fictif::host::utf8_path(library_));
        EXPECT_TRUE(library.loaded()) << library.error();
        if (!library.loaded()) return {};
        const auto detail = library.function<const char*(FICTIF_STDCALL*)()>("stddetail");
        const auto ea = library.function<int(FICTIF_STDCALL*)(int)>("stdea");
        const auto ead = library.function<double(FICTIF_STDCALL*)(int)>("stdead");
        const auto eb = library.function<int(FICTIF_STDCALL*)(int)>("stdeb");
        // The order follows the fields of Shown: ea(0) is the port, ea(1) the timeout, ea(2) the
        // offset, ead(0) the gain, eb(0) invert and eb(1) whether an offset was given. Braces
        // evaluate from left to right, and the result is built before the library goes.
        return {detail(), ea(0), ea(1), ea(2), ead(0), eb(0), eb(1)};
    }

    fs::path folder_;
    fs::path library_;
};

// The detail when there is nothing to report; problems are added after it, in brackets.
const std::string kPlainDetail = "Il lit settings.ini";

TEST_F(SettingsFile, WithoutAFileEveryKeyHasItsDefaultAndTheDetailIsPlain)
{
    const Shown got = shown();
    EXPECT_EQ(got.detail, kPlainDetail);
    EXPECT_EQ(got.port, 5025);
    EXPECT_EQ(got.timeout_ms, 100);
    EXPECT_EQ(got.offset, 0);
    EXPECT_EQ(got.gain, 1.5);
    EXPECT_EQ(got.invert, 0);
    EXPECT_EQ(got.offset_given, FICTIF_INT_ERROR);
}

TEST_F(SettingsFile, AGoodFileIsReadWhateverItsLineEndsAndComments)
{
    // Starts with a UTF-8 byte order mark, mixes \r\n with \n, and ends without a line end, so the
    // last key must be read all the same.
    write_settings("\xEF\xBB\xBF; the bench's instrument\r\n"
                   "[link]\r\n"
                   "  port = 5555   ; the instrument's port\r\n"
                   "timeout_ms=250\n"
                   "# a comment\n"
                   "[scale]\n"
                   "gain = -2.5e-1\n"
                   "invert = ON\n"
                   "[channel.2]\n"
                   "offset = -7");
    const Shown got = shown();
    EXPECT_EQ(got.detail, kPlainDetail);
    EXPECT_EQ(got.port, 5555);
    EXPECT_EQ(got.timeout_ms, 250);
    EXPECT_EQ(got.offset, -7);
    // -0.25 is exact in binary, so plain equality is enough.
    EXPECT_EQ(got.gain, -0.25);
    EXPECT_EQ(got.invert, 1);
    EXPECT_EQ(got.offset_given, 1);
}

TEST_F(SettingsFile, EachBadLineIsNamedInTheDetailAndItsKeyKeepsItsDefault)
{
    write_settings("[link]\n"
                   "timeout_ms = 300\n"
                   "port = 50a\n"
                   "prot = 5025\n"
                   "[scale]\n"
                   "gain = 2,5\n"
                   "invert = maybe\n"
                   "[nowhere]\n"
                   "just words\n");
    const Shown got = shown();
    // All the problems share one pair of brackets, in the order of the file, separated by "; ".
    EXPECT_EQ(got.detail, kPlainDetail + " [bench3.ini:3: port: not an integer; bench3.ini:4: prot: no such key; "
                                         "bench3.ini:6: gain: not a number; bench3.ini:7: invert: not on or off; "
                                         "bench3.ini:8: nowhere: no such section; bench3.ini:9: not key = value]");
    EXPECT_EQ(got.timeout_ms, 300);
    // 50a is refused whole, not read as 50.
    EXPECT_EQ(got.port, 5025);
    EXPECT_EQ(got.gain, 1.5);
    EXPECT_EQ(got.invert, 0);
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsSaidSo)
{
    fs::create_directories(folder_ / "bench3.ini");  // a folder where the file should be
    const Shown got = shown();
    // Only the beginning is compared, which leaves the end of the message free.
    EXPECT_TRUE(got.detail.starts_with(kPlainDetail + " [bench3.ini: cannot be")) << got.detail;
    EXPECT_EQ(got.port, 5025);
}

TEST_F(SettingsFile, AKeyAboveItsSectionsHeaderNamesTheMissingHeader)
{
    write_settings("gain = 2\nport = 5555\n[channel.2]\noffset = 1\n");
    const Shown got = shown();
    EXPECT_EQ(got.detail, kPlainDetail + " [bench3.ini:1: gain: not in a section: the [scale] header is missing above it; "
                                         "bench3.ini:2: port: not in a section: the [link] header is missing above it]");
}

// The settings while the host runs: the driver stays loaded, and the file
// changes under it. Each change shows within a bounded number of calls
// (the driver looks at the file at most every 250 ms).
class LiveSettings : public SettingsFile {
protected:
    void SetUp() override
    {
        SettingsFile::SetUp();
        write_settings("[link]\nport = 5555\n");
        library_loaded_ = std::make_unique<fictif::host::DynamicLibrary>(fictif::host::utf8_path(library_));
        ASSERT_TRUE(library_loaded_->loaded()) << library_loaded_->error();
        ea = library_loaded_->function<int(FICTIF_STDCALL*)(int)>("stdea");
        detail = library_loaded_->function<const char*(FICTIF_STDCALL*)()>("stddetail");
        ASSERT_EQ(ea(0), 5555);
    }
    void TearDown() override
    {
        library_loaded_.reset();
        SettingsFile::TearDown();
    }

    // Calls `probe` every 20 ms, for 5 s at most, until it gives `wanted`.
    template <class Probe, class T>
    bool becomes(const Probe& probe, const T& wanted)
    {
        for (int i = 0; i < 250; ++i) {
            if (probe() == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string shown_detail() { return detail(); }

    std::unique_ptr<fictif::host::DynamicLibrary> library_loaded_;
    int(FICTIF_STDCALL* ea)(int) = nullptr;
    const char*(FICTIF_STDCALL* detail)() = nullptr;
};

TEST_F(LiveSettings, AChangedFileAppliesABadOneIsRefusedWholeAndTheNextGoodOneApplies)
{
    write_settings("[link]\nport = 6000\ntimeout_ms = 300\n");
    EXPECT_TRUE(becomes([&] { return ea(0); }, 6000));
    EXPECT_EQ(ea(1), 300);
    EXPECT_EQ(shown_detail(), kPlainDetail);

    // One bad line refuses the whole file: the timeout it also changes
    // does not apply either.
    write_settings("[link]\nport = 6x\ntimeout_ms = 50\n");
    const std::string refused = kPlainDetail + " [bench3.ini:2: port: not an integer; not applied: the last good settings stay]";
    EXPECT_TRUE(becomes([&] { return shown_detail(); }, refused)) << shown_detail();
    EXPECT_EQ(ea(0), 6000);
    EXPECT_EQ(ea(1), 300);

    write_settings("[link]\nport = 7000\n");
    EXPECT_TRUE(becomes([&] { return ea(0); }, 7000));
    EXPECT_EQ(ea(1), 100);  // a key the file no longer gives takes its default
    EXPECT_EQ(shown_detail(), kPlainDetail);

    // Back to the settings in force after a refused file: nothing to refuse.
    write_settings("[link]\nport = 7x\n");
    EXPECT_TRUE(becomes([&] { return shown_detail().find("not applied") != std::string::npos; }, true));
    write_settings("[link]\nport = 7000\n");
    EXPECT_TRUE(becomes([&] { return shown_detail(); }, kPlainDetail)) << shown_detail();
}

TEST_F(LiveSettings, FaultsActWhileOnAndTheDetailSaysSo)
{
    using Clock = std::chrono::steady_clock;
    write_settings("[link]\nport = 5555\n[faults]\ndown = yes\n");
    EXPECT_TRUE(becomes([&] { return ea(0); }, FICTIF_INT_ERROR));
    EXPECT_EQ(shown_detail(), kPlainDetail + " [fault: down]");

    write_settings("[link]\nport = 5555\n[faults]\nno_answer = ea:1, eb\n");
    EXPECT_TRUE(becomes([&] { return ea(0); }, 5555));
    EXPECT_EQ(ea(1), FICTIF_INT_ERROR);
    EXPECT_EQ(ea(2), 0);
    EXPECT_EQ(library_loaded_->function<int(FICTIF_STDCALL*)(int)>("stdeb")(0), FICTIF_INT_ERROR);
    EXPECT_EQ(shown_detail(), kPlainDetail + " [fault: no answer: ea:1, eb]");

    write_settings("[link]\nport = 5555\n[faults]\ndelay_ms = 150\njitter_ms = 20\nno_answer_every = 3\n");
    EXPECT_TRUE(becomes([&] { return shown_detail(); }, kPlainDetail + " [fault: delay 150 to 170 ms; no answer every 3 calls]"));
    int answered = 0;
    const auto start = Clock::now();
    for (int i = 0; i < 6; ++i) answered += ea(0) == 5555;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(6 * 150));
    EXPECT_EQ(answered, 4);

    // An item that is no operation refuses the file; clearing the section
    // ends every fault.
    write_settings("[link]\nport = 5555\n[faults]\nno_answer = ead:1, read\n");
    EXPECT_TRUE(becomes([&] { return shown_detail().find("bench3.ini:4: no_answer: 'read' is no operation") != std::string::npos; }, true))
        << shown_detail();
    write_settings("[link]\nport = 5555\n");
    EXPECT_TRUE(becomes([&] { return shown_detail(); }, kPlainDetail)) << shown_detail();
    EXPECT_EQ(ea(1), 100);
}

// The lines of the trace once it holds `count` lines: its writer writes
// a moment after the calls, so the test reads it again, a bounded number
// of times.
std::vector<std::string> trace_lines(const fs::path& file, std::size_t count)
{
    std::vector<std::string> lines;
    // At most 200 waits of 50 ms, about 10 s. On giving up it returns what it has, and the
    // caller's check of the size reports the shortage.
    for (int attempt = 0; attempt < 200 && lines.size() < count; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(file, std::ios::binary);
        // Each attempt reads the file from its start, so the lines of the attempt before must go
        // or they would count twice.
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
}

// What follows the time, process and thread of a line.
std::string call_of(const std::string& line)
{
    std::size_t at = 0;
    // Finds the third comma: "t,p,h,stdea,0,5025,12" gives "stdea,0,5025,12". The test for npos
    // stops the search on a short line, where npos + 1 would wrap to 0 and start again from the
    // beginning.
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(',', at + 1);
    return at == std::string::npos ? line : line.substr(at + 1);
}

TEST_F(SettingsFile, WithTraceOnEveryCallIsWrittenBesideTheDriver)
{
    write_settings("trace = on\n[link]\nport = 5x\n");
    {
        // The block unloads the driver before the trace is read.
        fictif::host::DynamicLibrary library(fictif::host::utf8_path(library_));
        ASSERT_TRUE(library.loaded()) << library.error();
        library.function<int(FICTIF_STDCALL*)(int)>("stdea")(0);
        // The expected 100 is the default timeout, input 1: the index 1.9 is cut down to 1, not
        // rounded to 2.
        library.function<double(FICTIF_CDECL*)(double)>("ceadouble")(1.9);
        library.function<const char*(FICTIF_STDCALL*)(const char*)>("stdeadstr")("0");
        library.function<int(FICTIF_STDCALL*)(int)>("stdeb")(1);
    }
    // Seven lines: the header, two events and the four calls.
    const std::vector<std::string> lines = trace_lines(folder_ / "bench3.trace.csv", 7);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "time,process,thread,function,arguments,result,duration_us");
    // (the call, its arguments and result), without the duration
    const std::string expected[] = {
        "event,trace: on,,",
        "event,settings: bench3.ini:3: port: not an integer,,",
        "stdea,0,5025,",
        "ceadouble,1.9,100,",
        "stdeadstr,'0','1.500000',",
        "stdeb,1,no answer,",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string call = call_of(lines[i + 1]);
        // Compares only as far as the comma before the duration, which differs from run to run.
        EXPECT_EQ(call.substr(0, expected[i].size()), expected[i]) << lines[i + 1];
    }
}

}  // namespace
