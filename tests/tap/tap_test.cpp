// A tap, loaded by a host as any driver, answers every call as the driver it
// wraps, writes each call to its trace so that it reads back exactly, says
// in its detail why a driver it cannot load is missing, and starts the
// wrapped driver afresh when it is loaded again.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "exact_text.h"
#include "fictif.h"
#include "interface_catalogue.h"
#include "invoke.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace catalogue = fictif::host::catalogue;
using fictif::host::DynamicLibrary;
using fictif::host::Value;

int process_id()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

std::string file_name_of(const char* built, const std::string& stem)
{
    const fs::path path = fictif::host::native_path(built);
    const bool elf = path.filename().string().starts_with("lib");
    return (elf ? "lib" : "") + stem + path.extension().string();
}

// A folder holding a tap, spy.dll (libspy.so), and its spy.ini; the
// wrapped drivers are copied under real/.
class Tap : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("tap-" + std::to_string(process_id()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "real");
        tap_ = folder_ / file_name_of(TAP_LIBRARY_FILE, "spy");
        fs::copy_file(fictif::host::native_path(TAP_LIBRARY_FILE), tap_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Copies `built` into real/ and names it in spy.ini, relative to the tap.
    void wrap(const char* built, const std::string& settings_tail = "")
    {
        const fs::path name = fictif::host::native_path(built).filename();
        fs::copy_file(fictif::host::native_path(built), folder_ / "real" / name, fs::copy_options::overwrite_existing);
        write_settings("[tap]\ndriver = real/" + name.string() + "\n" + settings_tail);
    }
    void write_settings(const std::string& text) { std::ofstream(folder_ / "spy.ini", std::ios::binary) << text; }

    std::string tap_path() const { return fictif::host::utf8_path(tap_); }

    fs::path folder_;
    fs::path tap_;
};

// The arguments each kind of parameter is called with: channels in and out
// of range, values of every sort, texts that read in various ways.
const std::vector<int> kInts = {-1, 0, 1, 2, 3, 4, 16777217};
const std::vector<double> kDoubles = {-0.5, 0.0, 1.9, 2.999, 3.0, 0.1, -2.5, 1e300, -0.0, 5e-324,
                                      std::numeric_limits<double>::quiet_NaN()};
const std::vector<const char*> kTexts = {"0", "1", "2", " 2", "3", "-1", "2,5", "abc", "", "1e10", "123456789"};

std::vector<std::vector<Value>> argument_sets(const catalogue::Function& f)
{
    std::vector<std::vector<Value>> sets{{}};
    for (catalogue::Kind kind : f.args) {
        std::vector<std::vector<Value>> longer;
        for (const auto& set : sets) {
            const auto add = [&](Value v) {
                auto next = set;
                next.push_back(v);
                longer.push_back(next);
            };
            if (kind == catalogue::Kind::Int) for (int v : kInts) add(Value::of_int(v));
            if (kind == catalogue::Kind::Double) for (double v : kDoubles) add(Value::of_double(v));
            if (kind == catalogue::Kind::Text) for (const char* v : kTexts) add(Value::of_text(v));
        }
        sets = longer;
    }
    return sets;
}

std::string shown(const Value& v)
{
    std::ostringstream out;
    if (v.kind == catalogue::Kind::Int) out << v.i;
    else if (v.kind == catalogue::Kind::Double) out << std::hex << std::bit_cast<std::uint64_t>(v.d);
    else out << '"' << (v.text ? v.text : "(null)") << '"';
    return out.str();
}

TEST_F(Tap, AnswersEveryCallAsTheWrappedDriverDoes)
{
    wrap(FICTIF_LIBRARY_PATH, "trace = off\n");
    // The driver alone, from a folder of its own so that it has a state of
    // its own, called in the same order as the tap.
    fs::create_directories(folder_ / "alone");
    const fs::path alone_file = folder_ / "alone" / fictif::host::native_path(FICTIF_LIBRARY_PATH).filename();
    fs::copy_file(fictif::host::native_path(FICTIF_LIBRARY_PATH), alone_file);
    DynamicLibrary alone(fictif::host::utf8_path(alone_file));
    DynamicLibrary tap(tap_path());
    ASSERT_TRUE(alone.loaded()) << alone.error();
    ASSERT_TRUE(tap.loaded()) << tap.error();
    int compared = 0;
    for (const catalogue::Function& f : catalogue::functions()) {
        void* direct = alone.symbol(f.name);
        void* tapped = tap.symbol(f.name);
        ASSERT_NE(direct, nullptr) << f.name;
        ASSERT_NE(tapped, nullptr) << f.name;
        for (const auto& args : argument_sets(f)) {
            const Value expected = fictif::host::invoke(direct, f, args);
            const Value got = fictif::host::invoke(tapped, f, args);
            std::string call = f.name + "(";
            for (const Value& a : args) call += shown(a) + " ";
            call += ")";
            if (f.result == catalogue::Kind::Double) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got.d), std::bit_cast<std::uint64_t>(expected.d)) << call;
            } else if (f.result == catalogue::Kind::Int) {
                ASSERT_EQ(got.i, expected.i) << call;
            } else {
                ASSERT_NE(got.text, nullptr) << call;
                ASSERT_STREQ(got.text, expected.text) << call;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

// The fields of one line of a trace (no field of these calls holds a quote
// of CSV's own, but a comma does: such a field is quoted).
std::vector<std::string> csv_fields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<std::vector<std::string>> trace_lines(const fs::path& file)
{
    std::vector<std::vector<std::string>> lines;
    // The trace is written by a thread of its own, which on Windows ends
    // after the tap is unloaded: wait for its lines.
    for (int tries = 0; tries < 100; ++tries) {
        lines.clear();
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            auto fields = csv_fields(line);
            if (fields.size() == 7 && fields[3] != "event" && fields[3] != "function") lines.push_back(fields);
        }
        if (lines.size() >= 7) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

double read_double(const std::string& field)
{
    double value = 0;
    EXPECT_TRUE(fictif::kit::read_exact_number(field, value)) << field;
    return value;
}

std::string read_text(const std::string& field)
{
    char bytes[600];
    bool is_null = false;
    EXPECT_TRUE(fictif::kit::read_quoted_text(field, bytes, sizeof bytes, is_null)) << field;
    return bytes;
}

TEST_F(Tap, TraceHoldsEachCallExactly)
{
    wrap(FICTIF_LIBRARY_PATH);
    {
        DynamicLibrary tap(tap_path());
        ASSERT_TRUE(tap.loaded()) << tap.error();
        tap.function<double(FICTIF_STDCALL*)(int, double)>("stdsad")(0, 0.1);
        tap.function<double(FICTIF_CDECL*)(double, double)>("csadouble")(0.7, 5e-324);
        tap.function<const char*(FICTIF_STDCALL*)(const char*, const char*)>("stdsadstr")("0", "2,5");
        tap.function<const char*(FICTIF_STDCALL*)(int)>("stdnea")(0);
        tap.function<double(FICTIF_STDCALL*)(double)>("stdeadouble")(std::numeric_limits<double>::quiet_NaN());
        tap.function<int(FICTIF_CDECL*)(int, int)>("csb")(3, -7);
        tap.function<const char*(FICTIF_STDCALL*)()>("stddetail")();
    }
    const auto lines = trace_lines(folder_ / "spy.trace.csv");
    ASSERT_EQ(lines.size(), 7u);
    // function, arguments, result: as the test's table has them.
    EXPECT_EQ(lines[0][3], "stdsad");
    EXPECT_EQ(lines[0][4], "0 0.1");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read_double(lines[0][5])), std::bit_cast<std::uint64_t>(0.1));
    EXPECT_EQ(lines[1][3], "csadouble");
    EXPECT_EQ(lines[1][4], "0.7 5e-324");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read_double(lines[1][5])), std::uint64_t{1});
    EXPECT_EQ(lines[2][3], "stdsadstr");
    EXPECT_EQ(lines[2][4], "'0' '2,5'");
    EXPECT_EQ(read_text(lines[2][5]), "2.000000");
    EXPECT_EQ(lines[3][3], "stdnea");
    EXPECT_EQ(lines[3][5], "'entr\xC3\xA9" "e fictive 0'");  // UTF-8 in the file
    EXPECT_EQ(read_text(lines[3][5]), "entr\xE9" "e fictive 0");  // the host's Windows-1252 back
    EXPECT_EQ(lines[4][3], "stdeadouble");
    EXPECT_EQ(lines[4][4], "nan");
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read_double(lines[4][5])), std::bit_cast<std::uint64_t>(-7151120547.84));
    EXPECT_EQ(lines[5][3], "csb");
    EXPECT_EQ(lines[5][4], "3 -7");
    EXPECT_EQ(lines[5][5], "-7");
    EXPECT_EQ(lines[6][3], "stddetail");
    EXPECT_EQ(read_text(lines[6][5]), "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012");
    for (const auto& line : lines) EXPECT_FALSE(line[6].empty()) << line[3] << ": no duration";
}

TEST_F(Tap, DriverThatCannotBeLoadedAnswersErrorValuesAndSaysWhy)
{
    write_settings("[tap]\ndriver = real/absent_driver.dll\ntrace = off\n");
    DynamicLibrary tap(tap_path());
    ASSERT_TRUE(tap.loaded()) << tap.error();
    const std::string detail = tap.function<const char*(FICTIF_STDCALL*)()>("stddetail")();
    EXPECT_NE(detail.find("absent_driver.dll"), std::string::npos) << detail;
    EXPECT_NE(detail.find("cannot load"), std::string::npos) << detail;
    EXPECT_EQ(tap.function<int(FICTIF_STDCALL*)(int)>("stdea")(0), 777);
    EXPECT_EQ(tap.function<double(FICTIF_STDCALL*)(int)>("stdead")(0), -777.0);
    EXPECT_EQ(tap.function<double(FICTIF_CDECL*)(int)>("crsad")(0), -777.0);
    EXPECT_EQ(tap.function<double(FICTIF_STDCALL*)(double)>("stdebdouble")(0), 777.0);
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)(const char*)>("stdeadstr")("0"), "-777.000000");
    EXPECT_STREQ(tap.function<const char*(FICTIF_CDECL*)(const char*)>("cebstr")("0"), "777.000000");
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)(int)>("stdnea")(0), "");
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)()>("stdtitre")(), "");
    // The relay write has no error value: it answers what it was given.
    EXPECT_EQ(tap.function<int(FICTIF_STDCALL*)(int, int)>("stdsb")(1, 5), 5);
    EXPECT_EQ(tap.function<double(FICTIF_STDCALL*)(double, double)>("stdsbdouble")(1, -2.5), -2.0);
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)(const char*, const char*)>("stdsbstr")("1", "3.5"), "3.000000");
}

TEST_F(Tap, NoDriverNamedSaysSo)
{
    write_settings("[tap]\ntrace = off\n");
    DynamicLibrary tap(tap_path());
    ASSERT_TRUE(tap.loaded()) << tap.error();
    const std::string detail = tap.function<const char*(FICTIF_STDCALL*)()>("stddetail")();
    EXPECT_NE(detail.find("[tap] driver"), std::string::npos) << detail;
    EXPECT_NE(detail.find("spy.ini"), std::string::npos) << detail;
}

TEST_F(Tap, DriverWithFewerFunctionsIsForwardedForThoseItHas)
{
    wrap(PARTIAL_LIBRARY_PATH, "trace = off\n");
    DynamicLibrary tap(tap_path());
    ASSERT_TRUE(tap.loaded()) << tap.error();
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)()>("stdtitre")(), "Appareil partiel");
    EXPECT_STREQ(tap.function<const char*(FICTIF_STDCALL*)(int)>("stdnea")(0), "entr\xE9" "e partielle 0");
    EXPECT_EQ(tap.function<double(FICTIF_STDCALL*)(int)>("stdead")(0), -777.0);
    EXPECT_EQ(tap.function<int(FICTIF_CDECL*)(int)>("ceb")(0), 777);
    EXPECT_STREQ(tap.function<const char*(FICTIF_CDECL*)(int)>("cnea")(0), "");
}

TEST_F(Tap, LoadedAgainTheWrappedDriverStartsAfresh)
{
    wrap(FICTIF_LIBRARY_PATH, "trace = off\n");
    for (int round = 0; round < 5; ++round) {
        DynamicLibrary tap(tap_path());
        ASSERT_TRUE(tap.loaded()) << tap.error();
        const auto rsad = tap.function<double(FICTIF_STDCALL*)(int)>("stdrsad");
        const auto rsb = tap.function<int(FICTIF_STDCALL*)(int)>("stdrsb");
        ASSERT_EQ(rsad(0), 0.0) << "round " << round << ": the last round's write is still there";
        ASSERT_EQ(rsb(2), 0) << "round " << round;
        tap.function<double(FICTIF_STDCALL*)(int, double)>("stdsad")(0, 2.5 + round);
        tap.function<int(FICTIF_STDCALL*)(int, int)>("stdsb")(2, 1);
        ASSERT_EQ(rsad(0), 2.5 + round);
    }
}

}  // namespace
