// What a call costs while the link holds off after a failure: the
// instrument driver rendered from the generator's template (kit_linked),
// pointed at a port nothing listens on, beside an empty exported function
// of the same signature. After its first call fails, every call until the
// hold-off ends gives no answer at once: a look at the clock and a branch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "dynamic_library.h"
#include "fictif.h"

namespace {

namespace fs = std::filesystem;
using Read = double (*)(int);

// A copy of the driver whose settings point at a closed port, with a hold-off
// longer than the benchmark.
struct HeldOffDriver {
    HeldOffDriver()
    {
        folder = fs::temp_directory_path() / ("link-hold-off-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const fs::path built = FICTIF_LINKED_LIBRARY_FILE;
        fs::copy_file(built, folder / built.filename(), fs::copy_options::overwrite_existing);
        std::ofstream(folder / "linked.ini") << "[link]\nhost = 127.0.0.1\nport = 1\nhold_off_ms = 3600000\n";
        library.emplace((folder / built.filename()).string());
        read = library->function<Read>("cead");
    }
    ~HeldOffDriver()
    {
        library.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::optional<fictif::host::DynamicLibrary> library;
    Read read = nullptr;
};

void held_off_call(benchmark::State& state)
{
    static HeldOffDriver driver;
    if (!driver.read) {
        state.SkipWithError("no cead in the linked driver");
        return;
    }
    if (driver.read(0) != FICTIF_DOUBLE_ERROR) {  // the failure that starts the hold-off
        state.SkipWithError("the closed port answered");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(driver.read(0));
}
BENCHMARK(held_off_call);

void empty_call(benchmark::State& state)
{
    static fictif::host::DynamicLibrary empty(FICTIF_EMPTY_LIBRARY_FILE);
    const auto read = empty.function<Read>("c_empty_d_i");
    if (!read) {
        state.SkipWithError("no c_empty_d_i");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(read(0));
}
BENCHMARK(empty_call);

}  // namespace

BENCHMARK_MAIN();
