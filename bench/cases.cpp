#include "cases.h"

#include <cmath>
#include <cstdio>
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

std::vector<Case> all_cases(const std::string& library_path, const std::string& empty_path, std::string& error)
{
    const host::DynamicLibrary* library = load(library_path, error);
    const host::DynamicLibrary* empty = library ? load(empty_path, error) : nullptr;
    if (!library || !empty) return {};

    std::vector<Case> cases;
    std::vector<std::string> baselines_made;
    for (const catalogue::Function& f : catalogue::functions()) {
        void* address = library->symbol(f.name);
        if (!address) {
            error = library_path + " has no " + f.name;
            return {};
        }
        Arg a[2];
        sample_arguments(f, a);
        const std::string code = signature(f);
        const std::string prefix = f.convention == Convention::Std ? "std" : "c";
        const std::string empty_name = prefix + "_empty_" + code;
        const std::string baseline = "empty " + prefix + " " + code;
        const bool text_op = f.flavour == catalogue::Flavour::Text;
        Runner run = runner_for(address, f.convention, code, a);
        if (!run) {
            error = f.name + ": no call of the signature " + code + " among FICTIF_SIGNATURES";
            return {};
        }
        cases.push_back({f.name, text_op ? "peer " + f.name : baseline, std::move(run)});
        if (text_op) cases.push_back({"peer " + f.name, "", peer_for(f.stem, a)});
        if (std::find(baselines_made.begin(), baselines_made.end(), baseline) == baselines_made.end()) {
            void* empty_address = empty->symbol(empty_name);
            if (!empty_address) {
                error = empty_path + " has no " + empty_name;
                return {};
            }
            cases.push_back({baseline, "", runner_for(empty_address, f.convention, code, a)});
            baselines_made.push_back(baseline);
        }
    }

    // Input growth: stdsadstr with a long value text of digits, of leading
    // white space before "1", and "1" followed by garbage. Each is measured
    // against the one-character text.
    using SadStr = const char*(FICTIF_STDCALL*)(const char*, const char*);
    const auto sadstr = reinterpret_cast<SadStr>(library->symbol("stdsadstr"));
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

    std::printf("%s, %s, %s\n%-28s %12s  %-24s %12s %8s %10s\n", target.c_str(), cpu.c_str(), date, "case",
                unit.c_str(), "baseline", unit.c_str(), "ratio", "per char");
    std::string json = "{\n  \"date\": \"" + std::string(date) + "\",\n  \"cpu\": \"" + cpu + "\",\n  \"target\": \"" +
                       target + "\",\n  \"unit\": \"" + unit + " per call\",\n  \"cases\": [\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        const Result* base = r.baseline.empty() ? nullptr : find(r.baseline);
        char line[256], entry[384];
        if (base && r.characters) {
            const double per_char = (r.ns - base->ns) / static_cast<double>(r.characters - 1);
            std::snprintf(line, sizeof line, "%-28s %12.1f  %-24s %12.1f %8.2f %10.3f", r.name.c_str(), r.ns,
                          base->name.c_str(), base->ns, r.ns / base->ns, per_char);
            std::snprintf(entry, sizeof entry,
                          "    {\"case\": \"%s\", \"value\": %.2f, \"baseline\": \"%s\", \"ratio\": %.3f, \"per_character\": %.4f}",
                          r.name.c_str(), r.ns, base->name.c_str(), r.ns / base->ns, per_char);
        } else if (base) {
            std::snprintf(line, sizeof line, "%-28s %12.1f  %-24s %12.1f %8.2f", r.name.c_str(), r.ns,
                          base->name.c_str(), base->ns, r.ns / base->ns);
            std::snprintf(entry, sizeof entry, "    {\"case\": \"%s\", \"value\": %.2f, \"baseline\": \"%s\", \"ratio\": %.3f}",
                          r.name.c_str(), r.ns, base->name.c_str(), r.ns / base->ns);
        } else {
            std::snprintf(line, sizeof line, "%-28s %12.1f", r.name.c_str(), r.ns);
            std::snprintf(entry, sizeof entry, "    {\"case\": \"%s\", \"value\": %.2f}", r.name.c_str(), r.ns);
        }
        std::printf("%s\n", line);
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
