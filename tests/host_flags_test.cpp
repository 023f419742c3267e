// No call of any driver the kit builds changes the host's floating-point
// environment: under a Pascal host's settings (x87 control word 0x1332,
// MXCSR 0x1900) with every flag clear, each function called with fractions,
// subnormals, huge values, NaNs and texts of them leaves MXCSR, and on
// 32-bit Windows the x87 status word right after the call, as it found
// them. A double result that is itself subnormal is left out of the x87
// check: loading such a double onto the x87 stack, as the convention
// returns it, raises the denormal flag in any library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "fp_registers.h"
#include "interface_catalogue.h"
#include "invoke.h"
#if defined(_WIN32) && defined(__i386__)
#include "measured_call.h"
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace catalogue = fictif::host::catalogue;
using fictif::host::FpControl;
using fictif::host::Value;

constexpr std::uint16_t kPascalControl = 0x1332;
constexpr std::uint32_t kPascalMxcsr = 0x1900;

int process_id()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

const std::vector<int> kInts = {-1, 0, 1, 2, 3, 255};
const std::vector<double> kDoubles = {0.0, 0.7, -0.5, 1.9, 1e-310, -5e-324, 1e300, -1e300, 4294967296.5,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity()};
const std::vector<const char*> kTexts = {"0", "1", "0.7", "1e-310", "2,5", "nan", "1e400", "-1e400", "0x1p-1070", "abc"};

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

std::string shown(const catalogue::Function& f, const std::vector<Value>& args)
{
    std::string call = f.name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) call += ", ";
        if (args[i].kind == catalogue::Kind::Int) call += std::to_string(args[i].i);
        else if (args[i].kind == catalogue::Kind::Double) call += std::to_string(args[i].d);
        else call += std::string("\"") + args[i].text + "\"";
    }
    return call + ")";
}

bool subnormal(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits >> 52 & 0x7FF) == 0 && (bits << 12) != 0;
}

struct Flags {
    std::uint32_t mxcsr;
    std::uint16_t x87_status;  // the exception flags, bits 0 to 5
    double result;             // a double result, for the subnormal exception
};

#if defined(_WIN32) && defined(__i386__)
// The call by hand-written machine code, which reads the x87 status word at
// the callee's return, before any code of the test's touches the unit.
Flags call_measured(void* entry, const catalogue::Function& f, const std::vector<Value>& args)
{
    std::vector<std::uint32_t> words;
    for (const Value& v : args) {
        if (v.kind == catalogue::Kind::Int) {
            words.push_back(static_cast<std::uint32_t>(v.i));
        } else if (v.kind == catalogue::Kind::Double) {
            std::uint32_t halves[2];
            std::memcpy(halves, &v.d, sizeof v.d);
            words.push_back(halves[0]);
            words.push_back(halves[1]);
        } else {
            words.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v.text)));
        }
    }
    fictif::host::MeasuredCall m{};
    FpControl{kPascalMxcsr, kPascalControl}.write();
    __asm__ volatile("fnclex");
    fictif_measured_call(entry, words.data(), static_cast<std::uint32_t>(words.size()), f.returns_double(), &m);
    const std::uint32_t mxcsr = FpControl::read().mxcsr;
    return {mxcsr, static_cast<std::uint16_t>(m.fpu_status() & 0x3F), f.returns_double() ? m.st0 : 0.0};
}
#endif

Flags call(void* entry, const catalogue::Function& f, const std::vector<Value>& args)
{
#if defined(_WIN32) && defined(__i386__)
    return call_measured(entry, f, args);
#else
    FpControl{kPascalMxcsr, kPascalControl}.write();
    __asm__ volatile("fnclex");
    const Value result = fictif::host::invoke(entry, f, args);
    const std::uint32_t mxcsr = FpControl::read().mxcsr;
    std::uint16_t status = 0;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return {mxcsr, static_cast<std::uint16_t>(status & 0x3F), result.kind == catalogue::Kind::Double ? result.d : 0.0};
#endif
}

// A driver set up in a folder of its own: the built file copied under
// `stem`, with the files it reads beside it.
struct Driver {
    const char* name;
    const char* built;
    const char* stem;
    std::vector<std::pair<std::string, std::string>> files;  // name, content ("@path": a copy of that file)
};

class HostFlags : public testing::TestWithParam<Driver> {};

TEST_P(HostFlags, EveryCallLeavesThePascalHostsEnvironment)
{
    const Driver& driver = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("host-flags-" + std::to_string(process_id()) + "-" + driver.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path built = fictif::host::native_path(driver.built);
    const bool elf = built.filename().string().starts_with("lib");
    const fs::path file = folder / ((elf ? "lib" : "") + std::string(driver.stem) + built.extension().string());
    fs::copy_file(built, file);
    // "{lib:NAME}" is a library's file name on this system: libNAME.so, NAME.dll.
    const auto library_names = [&](std::string text) {
        for (std::size_t at; (at = text.find("{lib:")) != std::string::npos;) {
            const std::size_t end = text.find('}', at);
            const std::string stem = text.substr(at + 5, end - at - 5);
            text.replace(at, end - at + 1, (elf ? "lib" : "") + stem + built.extension().string());
        }
        return text;
    };
    for (const auto& [name, content] : driver.files) {
        const fs::path target = folder / library_names(name);
        if (content.starts_with("@")) fs::copy_file(fictif::host::native_path(content.substr(1)), target);
        else std::ofstream(target, std::ios::binary) << library_names(content);
    }
    {
        fictif::host::DynamicLibrary library(fictif::host::utf8_path(file));
        ASSERT_TRUE(library.loaded()) << library.error();
        const FpControl host = FpControl::read();
        int calls = 0, faults = 0;
        for (const catalogue::Function& f : catalogue::functions()) {
            void* entry = library.symbol(f.name);
            ASSERT_NE(entry, nullptr) << f.name;
            for (const auto& args : argument_sets(f)) {
                const Flags after = call(entry, f, args);
                host.write();
                ++calls;
                const bool x87_exempt = f.returns_double() && subnormal(after.result);
                if ((after.mxcsr & 0x3F) != 0 || (!x87_exempt && after.x87_status != 0)) {
                    if (++faults <= 10) {
                        ADD_FAILURE() << driver.name << ": " << shown(f, args) << " leaves MXCSR 0x" << std::hex
                                      << after.mxcsr << ", x87 flags 0x" << after.x87_status;
                    }
                }
            }
        }
        EXPECT_EQ(faults, 0) << "of " << calls << " calls";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfDriver, HostFlags,
    testing::Values(Driver{"fictif", FICTIF_DRIVER, "fictif", {}},
                    Driver{"rc_circuit", RC_DRIVER, "banc", {{"banc.ini", "[circuit]\nnoise = 0.01\nbits = 12\n"}}},
                    Driver{"lua", LUA_DRIVER, "thermal", {{"thermal.lua", std::string("@") + THERMAL_SCRIPT}}},
                    Driver{"modbus", MODBUS_DRIVER, "module", {{"module.ini", "[device]\nport = 1\n[analog_input.0]\naddress = 0\n"}}},
                    Driver{"replay", REPLAY_DRIVER, "salle",
                           {{"salle.ini", "[replay]\nfile = charge.csv\n"}, {"charge.csv", std::string("@") + REPLAY_RECORDING}}},
                    Driver{"tap", TAP_DRIVER, "spy",
                           {{"spy.ini", "[tap]\ndriver = {lib:wrapped}\ntrace = off\n"},
                            {"{lib:wrapped}", std::string("@") + RC_DRIVER}}}),
    [](const testing::TestParamInfo<Driver>& param) { return std::string(param.param.name); });

}  // namespace
