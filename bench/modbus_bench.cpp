// What the Modbus driver's calls cost on Linux, with Google Benchmark, each
// beside its baseline in the same run:
//
// - a call during the hold-off (a module that did not answer), against an
//   empty exported call of the same signature: it must cost under 1 us;
// - a reading of one holding register from the project's libmodbus server
//   on 127.0.0.1, against the same reading by a bare libmodbus client: it
//   must cost at most 1.5 of those round trips.
//
//   modbus_bench [--check] [Google Benchmark's options]
//
// The driver, the empty library and modbus_server are looked for beside
// the program. --check exits with status 1 when a goal is missed.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <modbus.h>

#include "dynamic_library.h"
#include "goal_run.h"

namespace {

namespace fs = std::filesystem;
using IntOfInt = int (*)(int);

// The project's server, started on a free port and ended with the program.
struct Server {
    pid_t pid = -1;
    int port = 0;

    explicit Server(const fs::path& program, const fs::path& folder)
    {
        const fs::path port_file = folder / "server.port";
        fs::remove(port_file);
        pid = fork();
        if (pid == 0) {
            execl(program.c_str(), program.c_str(), "--port-file", port_file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(port_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(port_file) >> port;
    }
    ~Server()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A copy of the driver named `stem`, beside its settings file.
fs::path driver_copy(const fs::path& driver, const fs::path& folder, const std::string& stem, const std::string& ini)
{
    const fs::path copy = folder / ("lib" + stem + ".so");
    fs::copy_file(driver, copy, fs::copy_options::overwrite_existing);
    std::ofstream(folder / (stem + ".ini")) << ini;
    return copy;
}

}  // namespace

int main(int argc, char** argv)
{
    const fictif::bench::GoalRun run = fictif::bench::start_goal_run(argc, argv, "modbus_bench");
    const fs::path& here = run.here;
    const fs::path& folder = run.folder;
    Server server(here / "modbus_server", folder);
    if (server.port == 0) {
        std::fprintf(stderr, "modbus_bench: the server %s did not start\n", (here / "modbus_server").c_str());
        return 2;
    }
    const std::string port = std::to_string(server.port);
    const fs::path driver = here / "libfictif_modbus.so";
    // A live module: holding register 10. A held-off one: a port where
    // nothing listens, held off for an hour after the first refusal.
    const std::string channel = "[analog_input.0]\ntable = holding\naddress = 10\n";
    fictif::host::DynamicLibrary live(driver_copy(driver, folder, "live", "[device]\nport = " + port + "\n" + channel));
    fictif::host::DynamicLibrary held(
        driver_copy(driver, folder, "held", "[device]\nport = 1\nhold_off_ms = 3600000\n" + channel));
    fictif::host::DynamicLibrary empty(here / "libfictif_bench_empty.so");
    const auto live_ea = live.function<IntOfInt>("stdea");
    const auto held_ea = held.function<IntOfInt>("stdea");
    const auto empty_call = empty.function<IntOfInt>("std_empty_i_i");
    if (!live_ea || !held_ea || !empty_call) {
        std::fprintf(stderr, "modbus_bench: cannot load the driver or the empty library beside %s\n", here.c_str());
        return 2;
    }
    if (live_ea(0) != 30 || held_ea(0) != 777) {
        std::fprintf(stderr, "modbus_bench: the driver does not read the server (%d) or reached port 1\n", live_ea(0));
        return 2;
    }
    modbus_t* bare = modbus_new_tcp("127.0.0.1", server.port);
    if (!bare || modbus_connect(bare) != 0) {
        std::fprintf(stderr, "modbus_bench: the bare client cannot connect\n");
        return 2;
    }

    benchmark::RegisterBenchmark("empty_call", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(empty_call(0));
    });
    benchmark::RegisterBenchmark("held_off_stdea", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(held_ea(0));
    });
    benchmark::RegisterBenchmark("bare_libmodbus_read", [&](benchmark::State& state) {
        std::uint16_t value = 0;
        for (auto _ : state) benchmark::DoNotOptimize(modbus_read_registers(bare, 10, 1, &value));
    })->UseRealTime();
    benchmark::RegisterBenchmark("driver_stdea_read", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(live_ea(0));
    })->UseRealTime();
    auto b = fictif::bench::best_times();
    modbus_close(bare);
    modbus_free(bare);
    fs::remove_all(folder);

    if (b.size() != 4) return 0;  // a filter left cases out
    const double held_ns = b["held_off_stdea"], read_ratio = b["driver_stdea_read"] / b["bare_libmodbus_read"];
    std::printf("a call during the hold-off: %.1f ns (%.2f x an empty call of %.1f ns; goal under 1000 ns)\n", held_ns,
                held_ns / b["empty_call"], b["empty_call"]);
    std::printf("a reading of one register: %.1f us, %.2f x a bare libmodbus read of %.1f us (goal at most 1.5)\n",
                b["driver_stdea_read"] / 1000, read_ratio, b["bare_libmodbus_read"] / 1000);
    if (run.check && (held_ns >= 1000 || read_ratio > 1.5)) return 1;
    return 0;
}
