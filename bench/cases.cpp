// The benchmarked operations and their baselines, bound by name from the loaded libraries.
#include "cases.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "device_model.h"
#include "dynamic_library.h"
#include "fictif.h"
#include "interface_catalogue.h"

namespace fictif::bench {

namespace catalogue = host::catalogue;
using test::OutputSnapshot;
namespace model = test::model;
using catalogue::Convention;
using catalogue::Kind;

namespace {

// Keeps a result alive without costing more than a store.
template <class T>
inline void keep(T value)
{
    __asm__ volatile("" : : "r,m"(value) : "memory");
}

template <class Fn, class... A>
Runner repeat(Fn fn, A... a)
{
    return [=](std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) keep(fn(a...));
    };
}

// One argument of a sample call, in every kind it may take.
struct Arg {
    int i;
    double d;
    const char* t;
};

// The signature code of a function: result, '_', arguments; i int, d
// double, t text.
std::string signature(const catalogue::Function& f)
{
    const auto letter = [](Kind k) { return k == Kind::Int ? 'i' : k == Kind::Double ? 'd' : 't'; };
    std::string code(1, letter(f.result));
    code += '_';
    for (Kind k : f.args) code += letter(k);
    return code;
}

#define FICTIF_SIGNATURES(X)                                   \
    X(i_i, int, (int), a[0].i)                                 \
    X(d_i, double, (int), a[0].i)                              \
    X(i_ii, int, (int, int), a[0].i, a[1].i)                   \
    X(d_id, double, (int, double), a[0].i, a[1].d)             \
    X(t_i, const char*, (int), a[0].i)                         \
    X(t_, const char*, (void))                                 \
    X(d_d, double, (double), a[0].d)                           \
    X(d_dd, double, (double, double), a[0].d, a[1].d)          \
    X(t_d, const char*, (double), a[0].d)                      \
    X(t_t, const char*, (const char*), a[0].t)                 \
    X(t_tt, const char*, (const char*, const char*), a[0].t, a[1].t)

// Calls of the function at `address` with the sample arguments `a`.
Runner runner_for(void* address, Convention convention, const std::string& code, const Arg* a)
{
#define FICTIF_RUNNER(name, R, params, ...)                                                              \
    if (code == #name) {                                                                                 \
        if (convention == Convention::Std) {                                                             \
            return repeat(reinterpret_cast<R(FICTIF_STDCALL*) params>(address) __VA_OPT__(, ) __VA_ARGS__); \
        }                                                                                                \
        return repeat(reinterpret_cast<R(FICTIF_CDECL*) params>(address) __VA_OPT__(, ) __VA_ARGS__);       \
    }
    FICTIF_SIGNATURES(FICTIF_RUNNER)
#undef FICTIF_RUNNER
    return nullptr;
}

// A host's usual call: the writes and read-backs on output 0, the others on
// channel 1; values 5, 2.5, "2.5".
void sample_arguments(const catalogue::Function& f, Arg (&a)[2])
{
    const bool output_zero = f.stem == "sa" || f.stem == "sad" || f.stem == "sb" || f.stem[0] == 'r';
    a[0] = output_zero ? Arg{0, 0.0, "0"} : Arg{1, 1.0, "1"};
    a[1] = Arg{5, 2.5, "2.5"};
}

// The plain peer of a text operation: the C runtime's atof on each text, the
// operation itself, narrowing to float, sprintf("%f").
struct Runtime {
    double (*atof)(const char*);
    int (*sprintf)(char*, const char*, ...);
};

Runtime host_runtime()
{
#ifdef _WIN32
    // The host's msvcrt, as a Windows host would call it.
    const HMODULE msvcrt = LoadLibraryA("msvcrt.dll");
    return {reinterpret_cast<double (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "atof"))),
            reinterpret_cast<int (*)(char*, const char*, ...)>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "sprintf")))};
#else
    return {&std::atof, &std::sprintf};
#endif
}

int truncated(double d)
{
    if (std::isnan(d) || d <= -2147483649.0 || d >= 2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

Runner peer_for(const std::string& stem, const Arg* a)
{
    static const Runtime rt = host_runtime();
    static char text[512];
    static OutputSnapshot outputs;
    const auto publish = [](double r) {
        rt.sprintf(text, "%f", static_cast<double>(static_cast<float>(r)));
        return static_cast<const char*>(text);
    };
    // The operation itself, as the device model gives it: a name is a table
    // lookup, a reading or a write a few comparisons and a store.
    const model::Operation op = model::of(stem);
    const char* c = a[0].t;
    const char* v = a[1].t;
    if (op.name) return repeat([=](const char* ch) { return op.name(truncated(rt.atof(ch))); }, c);
    if (!op.writes) return repeat([=](const char* ch) { return publish(op.answer(truncated(rt.atof(ch)), 0.0, outputs)); }, c);
    const bool int_value = catalogue::find("std" + stem)->args[1] == Kind::Int;  // a relay value is truncated
    return repeat([=](const char* ch, const char* value) {
        const double x = rt.atof(value);
        return publish(op.answer(truncated(rt.atof(ch)), int_value ? truncated(x) : x, outputs));
    }, c, v);
}

// The same peer with the C++ library's from_chars and to_chars, which need
// neither the C runtime's locale nor its floating-point state.
double from_chars_value(const char* text)
{
    double value = 0.0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

Runner charconv_peer_for(const std::string& stem, const Arg* a)
{
    static char text[512];
    static OutputSnapshot outputs;
    const auto publish = [](double r) {
        *std::to_chars(text, text + sizeof text - 1, static_cast<float>(r), std::chars_format::fixed, 6).ptr = '\0';
        return static_cast<const char*>(text);
    };
    const model::Operation op = model::of(stem);
    const char* c = a[0].t;
    const char* v = a[1].t;
    if (op.name) return repeat([=](const char* ch) { return op.name(truncated(from_chars_value(ch))); }, c);
    if (!op.writes) return repeat([=](const char* ch) { return publish(op.answer(truncated(from_chars_value(ch)), 0.0, outputs)); }, c);
    const bool int_value = catalogue::find("std" + stem)->args[1] == Kind::Int;
    return repeat([=](const char* ch, const char* value) {
        const double x = from_chars_value(value);
        return publish(op.answer(truncated(from_chars_value(ch)), int_value ? truncated(x) : x, outputs));
    }, c, v);
}

std::vector<std::unique_ptr<host::DynamicLibrary>>& loaded_libraries()
{
    static std::vector<std::unique_ptr<host::DynamicLibrary>> libraries;
    return libraries;
}

const host::DynamicLibrary* load(const std::string& path, std::string& error)
{
    auto library = std::make_unique<host::DynamicLibrary>(path);
    if (!library->loaded()) {
        error = path + ": " + library->error();
        return nullptr;
    }
    loaded_libraries().push_back(std::move(library));
    return loaded_libraries().back().get();
}

// A text kept alive for the cases that use it.
const char* kept_text(std::string text)
{
    static std::vector<std::unique_ptr<std::string>> texts;
    texts.push_back(std::make_unique<std::string>(std::move(text)));
    return texts.back()->c_str();
}

}  // namespace

namespace {

// The file of a kit test driver in the build folder `build`, or "" when that
// build has none.
std::string kit_test_driver(const std::string& build, const std::string& device)
{
    const std::string file = build + "/tests/kit/" + FICTIF_SHARED_LIBRARY_PREFIX + device + FICTIF_SHARED_LIBRARY_SUFFIX;
    return std::ifstream(host::host_path(file)).good() ? host::host_path(file) : "";
}

// The file named `file` in the bin folder of `build`.
std::string in_bin(const std::string& build, const std::string& file)
{
    return host::host_path(build + "/bin/" + file.substr(file.find_last_of("/\\") + 1));
}

// The cases of one version of the library: each export, beside its
// baselines, and the harder numbers; `prefix` names them ("" or "before ").
bool library_cases(const host::DynamicLibrary& library, const host::DynamicLibrary& empty, const std::string& prefix,
                   std::vector<Case>& cases, std::string& error)
{
    const bool first = prefix.empty();  // the baselines and peers are made once
    std::vector<std::string> baselines_made;
    for (const catalogue::Function& f : catalogue::functions()) {
        void* address = library.symbol(f.name);
        if (!address) {
            error = library.loaded_path() + " has no " + f.name;
            return false;
        }
        Arg a[2];
        sample_arguments(f, a);
        const std::string code = signature(f);
        const std::string convention = f.convention == Convention::Std ? "std" : "c";
        const std::string empty_name = convention + "_empty_" + code;
        const std::string baseline = "empty " + convention + " " + code;
        const bool text_op = f.flavour == catalogue::Flavour::Text;
        Runner run = runner_for(address, f.convention, code, a);
        if (!run) {
            error = f.name + ": no call of the signature " + code + " among FICTIF_SIGNATURES";
            return false;
        }
        cases.push_back({prefix + f.name, text_op ? "peer " + f.name : baseline, std::move(run), 0,
                         text_op ? "charconv " + f.name : ""});
        if (!first) continue;
        if (text_op) {
            cases.push_back({"peer " + f.name, "", peer_for(f.stem, a)});
            cases.push_back({"charconv " + f.name, "", charconv_peer_for(f.stem, a)});
        }
        if (std::find(baselines_made.begin(), baselines_made.end(), baseline) == baselines_made.end()) {
            void* empty_address = empty.symbol(empty_name);
            if (!empty_address) {
                error = empty.loaded_path() + " has no " + empty_name;
                return false;
            }
            cases.push_back({baseline, "", runner_for(empty_address, f.convention, code, a)});
            baselines_made.push_back(baseline);
        }
    }

    // Numbers off the shortest path: the largest float, whose text has an
    // exponent beyond the exact powers of ten, and 0.1, which no double
    // holds exactly.
    using SadStr = const char*(FICTIF_STDCALL*)(const char*, const char*);
    const auto sadstr = reinterpret_cast<SadStr>(library.symbol("stdsadstr"));
    for (const auto& [label, text] : {std::pair{"-FLT_MAX", "-3.4028234e38"}, std::pair{"0.1", "0.1"}}) {
        const std::string name = std::string("stdsadstr ") + label;
        cases.push_back({prefix + name, "peer " + name, repeat(sadstr, "0", text), 0, "charconv " + name});
        if (first) {
            const Arg a[2] = {{0, 0.0, "0"}, {0, 0.0, text}};
            cases.push_back({"peer " + name, "", peer_for("sad", a)});
            cases.push_back({"charconv " + name, "", charconv_peer_for("sad", a)});
        }
    }
    if (!first) return true;

    // Input growth: stdsadstr with a long value text of digits, of leading
    // white space before "1", and "1" followed by garbage. Each is measured
    // against the one-character text.
    cases.push_back({"stdsadstr length 1", "", repeat(sadstr, "0", "1")});
    for (const std::size_t n : {std::size_t{10}, std::size_t{100}, std::size_t{10000}, std::size_t{1000000}}) {
        const std::string length = std::to_string(n);
        std::string spaces(n, ' '), garbage(n, 'x');
        spaces.back() = '1';   // leading white space, then the number
        garbage.front() = '1';  // the number, then garbage
        const char* const texts[] = {kept_text(std::string(n, '7')), kept_text(spaces), kept_text(garbage)};
        const char* const kinds[] = {"digits", "spaces", "garbage"};
        for (int k = 0; k < 3; ++k) {
            cases.push_back({std::string("stdsadstr ") + kinds[k] + " " + length, "stdsadstr length 1",
                             repeat(sadstr, "0", texts[k]), n});
        }
    }
    return true;
}

// The drivers besides the library, of one build: the RC circuit's reading
// (a clock, an exponential and a lock under the guard), and the kit's guard,
// as the scaling device's read-back of an int with and without it.
bool driver_cases(const std::string& rc_path, const std::string& build, const std::string& prefix,
                  std::vector<Case>& cases, std::string& error)
{
    using ReadDouble = double(FICTIF_STDCALL*)(int);
    using ReadInt = int(FICTIF_STDCALL*)(int);
    if (const host::DynamicLibrary* rc = load(rc_path, error)) {
        cases.push_back({prefix + "rc stdead", "empty std d_i", repeat(reinterpret_cast<ReadDouble>(rc->symbol("stdead")), 1)});
    } else {
        return false;
    }
    for (const char* device : {"scaling", "unguarded_scaling"}) {
        const std::string path = kit_test_driver(build, device);
        if (path.empty()) continue;  // a build without its tests
        const host::DynamicLibrary* driver = load(path, error);
        if (!driver) return false;
        const std::string name = std::string(device) == "scaling" ? "guarded stdrsa" : "unguarded stdrsa";
        cases.push_back({prefix + name, "empty std i_i", repeat(reinterpret_cast<ReadInt>(driver->symbol("stdrsa")), 0)});
    }
    return true;
}

}  // namespace

std::vector<Case> all_cases(const Libraries& libraries, std::string& error)
{
    const host::DynamicLibrary* library = load(libraries.library, error);
    const host::DynamicLibrary* empty = library ? load(libraries.empty_library, error) : nullptr;
    if (!library || !empty) return {};

    std::vector<Case> cases;
    if (!library_cases(*library, *empty, "", cases, error)) return {};
    if (!driver_cases(libraries.rc_library, libraries.build, "", cases, error)) return {};
    if (!libraries.before.empty()) {
        const host::DynamicLibrary* before = load(in_bin(libraries.before, libraries.library), error);
        if (!before || !library_cases(*before, *empty, "before ", cases, error)) return {};
        if (!driver_cases(in_bin(libraries.before, libraries.rc_library), libraries.before, "before ", cases, error)) return {};
    }
    return cases;
}

std::string cpu_name()
{
#ifdef _WIN32
    char name[256] = "unknown";
    DWORD size = sizeof name;
    RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
                 RRF_RT_REG_SZ, nullptr, name, &size);
    return name;
#else
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
#endif
}

namespace {

// Appends printf's text of `format` to `out`.
template <class... A>
void append(std::string& out, const char* format, A... a)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a...);
    out += text;
}

}  // namespace

void report(const std::vector<Result>& results, const std::string& json_path, const std::string& target,
            const std::string& unit)
{
    const auto find = [&](const std::string& name) -> const Result* {
        for (const Result& r : results) {
            if (r.name == name) return &r;
        }
        return nullptr;
    };
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    const std::string cpu = cpu_name();

    std::printf("%s, %s, %s\n%-30s %10s  %-26s %10s %8s  %-26s %8s %10s\n", target.c_str(), cpu.c_str(), date, "case",
                unit.c_str(), "baseline", unit.c_str(), "ratio", "second baseline", "ratio", "per char");
    std::string json = "{\n  \"date\": \"" + std::string(date) + "\",\n  \"cpu\": \"" + cpu + "\",\n  \"target\": \"" +
                       target + "\",\n  \"unit\": \"" + unit + " per call\",\n  \"cases\": [\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        const Result* base = r.baseline.empty() ? nullptr : find(r.baseline);
        const Result* also = r.also.empty() ? nullptr : find(r.also);
        std::string line, entry;
        append(line, "%-30s %10.1f", r.name.c_str(), r.ns);
        append(entry, "    {\"case\": \"%s\", \"value\": %.2f", r.name.c_str(), r.ns);
        if (base) {
            append(line, "  %-26s %10.1f %8.2f", base->name.c_str(), base->ns, r.ns / base->ns);
            append(entry, ", \"baseline\": \"%s\", \"ratio\": %.3f", base->name.c_str(), r.ns / base->ns);
        }
        if (also) {
            append(line, "  %-26s %8.2f", also->name.c_str(), r.ns / also->ns);
            append(entry, ", \"also\": \"%s\", \"also_ratio\": %.3f", also->name.c_str(), r.ns / also->ns);
        }
        if (base && r.characters) {
            const double per_char = (r.ns - base->ns) / static_cast<double>(r.characters - 1);
            append(line, "  %36s %10.3f", "", per_char);
            append(entry, ", \"per_character\": %.4f", per_char);
        }
        entry += "}";
        std::printf("%s\n", line.c_str());
        json += entry;
        json += i + 1 < results.size() ? ",\n" : "\n";
    }
    json += "  ]\n}\n";
    if (!json_path.empty()) {
        std::ofstream out(json_path, std::ios::binary);
        out << json;
        if (!out) std::fprintf(stderr, "cannot write %s\n", json_path.c_str());
    }
}

}  // namespace fictif::bench
