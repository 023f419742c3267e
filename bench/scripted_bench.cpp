// What a scripted device's reading costs on Linux, with Google Benchmark, in
// one run beside its baselines: the RC experiment's stdead(1) through
// fictif_lua and rc_charge.lua, a script whose stdead returns a constant,
// the C++ RC driver's stdead(1), and an empty exported call of the same
// signature. The goals: under 1 us a call; the constant at most 1.2 times
// the C++ RC driver's reading, the RC script at most 2.5 times.
//
//   scripted_bench [--check] [--calls N READING] [Google Benchmark's options]
//
// The drivers and the empty library are looked for beside the program, the
// script in the sources. --check exits with status 1 when a goal is missed.
// --calls N READING makes N calls of one reading (empty, rc_circuit,
// constant or rc_charge.lua) and measures nothing, for callgrind
// (valgrind --tool=callgrind --toggle-collect='*call_readings*').
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "dynamic_library.h"
#include "goal_run.h"

namespace {

namespace fs = std::filesystem;
using ReadDouble = double (*)(int);

// The calls of one reading alone, for callgrind's --toggle-collect.
[[gnu::noinline]] void call_readings(ReadDouble read, long calls)
{
    for (long i = 0; i < calls; ++i) benchmark::DoNotOptimize(read(1));
}

void register_reading(const char* name, ReadDouble read)
{
    benchmark::RegisterBenchmark(name, [read](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(read(1));
    })->Unit(benchmark::kNanosecond);
}

}  // namespace

int main(int argc, char** argv)
{
    const fictif::bench::GoalRun run = fictif::bench::start_goal_run(argc, argv, "scripted_bench", {{"--calls", 2}});
    const fs::path& here = run.here;
    const fs::path& folder = run.folder;
    const auto calls_option = run.options.find("--calls");
    const long calls = calls_option == run.options.end() ? 0 : std::atol(calls_option->second[0].c_str());
    const std::string only = calls_option == run.options.end() ? "" : calls_option->second[1];
    fs::copy_file(here / "libfictif_lua.so", folder / "librc_lua.so", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(FICTIF_LUA_EXAMPLES) / "rc_charge.lua", folder / "rc_lua.lua",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(here / "libfictif_lua.so", folder / "libconstant_lua.so", fs::copy_options::overwrite_existing);
    {
        std::FILE* script = std::fopen((folder / "constant_lua.lua").c_str(), "wb");
        if (!script) return 2;
        std::fputs("return {analog_inputs = {\"a\", \"b\"}, ead = function() return 2.5 end}\n", script);
        std::fclose(script);
    }
    fictif::host::DynamicLibrary scripted((folder / "librc_lua.so").string());
    fictif::host::DynamicLibrary constant((folder / "libconstant_lua.so").string());
    fictif::host::DynamicLibrary compiled((here / "librc_circuit.so").string());
    fictif::host::DynamicLibrary empty((here / "libfictif_bench_empty.so").string());
    const auto scripted_ead = scripted.function<ReadDouble>("stdead");
    const auto compiled_ead = compiled.function<ReadDouble>("stdead");
    const auto constant_ead = constant.function<ReadDouble>("stdead");
    const auto empty_ead = empty.function<ReadDouble>("std_empty_d_i");
    if (!scripted_ead || !constant_ead || !compiled_ead || !empty_ead) {
        std::fprintf(stderr, "scripted_bench: a library is missing beside %s\n", here.c_str());
        return 2;
    }
    // Charging, as in a lab: E = 5 V, K closed.
    using Write = double (*)(int, double);
    using Switch = int (*)(int, int);
    for (const auto* library : {&scripted, &compiled}) {
        library->function<Write>("stdsad")(0, 5.0);
        library->function<Switch>("stdsb")(0, 1);
    }
    if (scripted_ead(1) == -777.0) {
        std::fprintf(stderr, "scripted_bench: the script did not load: %s\n",
                     scripted.function<const char* (*)()>("stddetail")());
        return 2;
    }
    if (constant_ead(1) != 2.5) {
        std::fprintf(stderr, "scripted_bench: the constant script did not load: %s\n",
                     constant.function<const char* (*)()>("stddetail")());
        return 2;
    }
    if (calls > 0) {
        const std::map<std::string, ReadDouble> readings{
            {"empty", empty_ead}, {"rc_circuit", compiled_ead}, {"constant", constant_ead}, {"rc_charge.lua", scripted_ead}};
        const auto read = readings.find(only);
        if (read == readings.end()) return 2;
        call_readings(read->second, calls);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return 0;
    }
    register_reading("empty std_empty_d_i", empty_ead);
    register_reading("rc_circuit stdead(1)", compiled_ead);
    register_reading("constant script stdead(1)", constant_ead);
    register_reading("rc_charge.lua stdead(1)", scripted_ead);
    auto best = fictif::bench::best_times();

    const double empty_ns = best["empty std_empty_d_i"];
    const double compiled_ns = best["rc_circuit stdead(1)"];
    const double constant_ns = best["constant script stdead(1)"];
    const double scripted_ns = best["rc_charge.lua stdead(1)"];
    std::printf("\n%-26s %8s %10s %12s\n", "case", "ns", "x empty", "x C++ RC");
    std::printf("%-26s %8.1f %10.2f\n", "empty std_empty_d_i", empty_ns, 1.0);
    std::printf("%-26s %8.1f %10.2f %12.2f\n", "rc_circuit stdead(1)", compiled_ns, compiled_ns / empty_ns, 1.0);
    std::printf("%-26s %8.1f %10.2f %12.2f\n", "constant script stdead(1)", constant_ns, constant_ns / empty_ns,
                constant_ns / compiled_ns);
    std::printf("%-26s %8.1f %10.2f %12.2f\n", "rc_charge.lua stdead(1)", scripted_ns, scripted_ns / empty_ns,
                scripted_ns / compiled_ns);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    const bool under_a_microsecond = scripted_ns < 1000.0;
    const bool constant_met = constant_ns <= 1.2 * compiled_ns;
    const bool script_met = scripted_ns <= 2.5 * compiled_ns;
    std::printf("goal: a scripted reading under 1000 ns: %s\n", under_a_microsecond ? "met" : "missed");
    std::printf("goal: the constant at most 1.2 x the C++ RC reading: %s\n", constant_met ? "met" : "missed");
    std::printf("goal: the RC script at most 2.5 x the C++ RC reading: %s\n", script_met ? "met" : "missed");
    return run.check && !(under_a_microsecond && constant_met && script_met) ? 1 : 0;
}
