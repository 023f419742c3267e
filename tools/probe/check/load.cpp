// The check's topics of a host's load on a driver: many threads calling
// at once, and the driver unloaded and loaded again. Both call only what
// reads: the texts, the names and the readings of channel 0.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "check/check_rules.h"
#include "check/checker.h"
#include "isolation/isolation.h"
#include "cp1252.h"
#include "safe_read.h"

#ifdef _WIN32
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#include <fstream>
#endif

namespace fictif::probe {
namespace {

namespace catalogue = host::catalogue;
using catalogue::Function;
using Clock = std::chrono::steady_clock;

constexpr int kThreads = 8;
// Each thread stops after this many calls, so that a fast driver keeps the
// machine busy for a moment only.
constexpr long long kCallsPerThread = 5000;
constexpr int kReloads = 20;
// Growth from the 5th load to the last that is a finding: a handle, or
// 64 KiB of memory, kept for every load.
constexpr int kMeasuredFrom = 5;
constexpr long long kLeakPerLoad = 64 * 1024;
// AddressSanitizer keeps memory of its own for each library loaded: under
// it, only the handles tell.
// (GCC says so with __SANITIZE_ADDRESS__, clang 14 with __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FICTIF_PROBE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FICTIF_PROBE_UNDER_ASAN)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif

// The handles (file descriptors) and memory the process holds now.
struct Holdings {
    long long handles = 0, bytes = 0;
};
Holdings holdings()
{
    Holdings h;
#ifdef _WIN32
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count)) h.handles = count;
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) h.bytes = static_cast<long long>(memory.PagefileUsage);
#else
    std::error_code error;
    for (auto i = std::filesystem::directory_iterator("/proc/self/fd", error); !error && i != std::filesystem::directory_iterator(); i.increment(error))
        ++h.handles;
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (statm >> pages >> resident) h.bytes = resident * sysconf(_SC_PAGESIZE);
#endif
    return h;
}

// What a call gives, as comparable text: a text result's bytes, or
// whether a reading answered (a live input may change its value). A text
// goes into a finding converted to UTF-8 (shown_answer).
std::string answer_of(const Function& f, const Result& v)
{
    if (!v) return "(none)";
    if (f.result == catalogue::Kind::Name || f.result == catalogue::Kind::Text) {
        std::string quoted = "\"";
        quoted += text_of(v);
        return quoted + "\"";
    }
    const auto n = number_of(f, v);
    if (!n || *n == error_value(f)) return "no answer";
    return f.stem == "eb" ? format_double(*n) : "an answer";
}

std::string shown_answer(const std::string& answer) { return host::utf8_from_cp1252(answer); }

}  // namespace

// The calls both topics make, with the arguments: the texts and the first
// channel's names, and for threads also the first channel's readings.
static std::vector<std::pair<Function, std::vector<Argument>>> reading_calls(const Checker& c, bool with_readings)
{
    std::vector<std::pair<Function, std::vector<Argument>>> list;
    for (const char* stem : {"stdtitre", "stddetail"})
        if (const auto f = c.exported(stem)) list.push_back({*f, {}});
    for (const auto& kind : channel_kinds) {
        if (c.channels.at(kind.kind) == 0) continue;
        for (const auto& f : c.exported("std", kind.name_stems)) list.push_back({f, {0}});
    }
    for (const auto& r : rules::readings) {
        if (!with_readings || c.channels.at(r.kind) == 0) continue;
        if (const auto f = c.exported("std" + r.stem)) list.push_back({*f, {0}});
    }
    // A call that faulted in an earlier topic has its finding already.
    const auto& faulted = c.state.faulted_calls;
    std::erase_if(list, [&](const auto& call) {
        return std::find(faulted.begin(), faulted.end(), format_call(call.first, call.second)) != faulted.end();
    });
    return list;
}

void Checker::threads()
{
    const auto list = reading_calls(*this, true);
    if (list.empty()) return;
    std::vector<std::string> alone;
    for (const auto& [f, args] : list) alone.push_back(answer_of(f, call(f, args)));
    if (!step()) return;
    // About a second, or half the time a call may take if that is less,
    // so that the whole stays within it; less for a fast driver.
    const auto length = std::chrono::duration<double>(std::min(1.0, options.timeout_seconds / 2));
    std::atomic<long long> made{0};
    std::atomic<int> wrong{0};
    std::atomic<double> worst{0};
    std::string first_wrong;
    std::atomic_flag wrong_taken = ATOMIC_FLAG_INIT;
    {
        const isolation::GuardedCall guard(std::to_string(kThreads) + " threads calling " + format_call(list[0].first, list[0].second) +
                                           " and " + std::to_string(list.size() - 1) + " more at once");
        // The threads start calling together, once all are running, so that
        // their calls overlap however slowly the system starts a thread.
        std::atomic<int> started{0};
        std::atomic<Clock::rep> end_ticks{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([&, t] {
                if (++started == kThreads) end_ticks = (Clock::now() + std::chrono::duration_cast<Clock::duration>(length)).time_since_epoch().count();
                while (end_ticks.load() == 0) std::this_thread::yield();
                const Clock::time_point end{Clock::duration{end_ticks.load()}};
                std::size_t i = static_cast<std::size_t>(t) % list.size();
                for (long long n = 0; n < kCallsPerThread && Clock::now() < end; ++n, i = (i + 1) % list.size()) {
                    const auto start = Clock::now();
                    const Result v = call_unnumbered(list[i].first, list[i].second);
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    for (double w = worst.load(); ms > w && !worst.compare_exchange_weak(w, ms);) {
                    }
                    ++made;
                    if (const std::string got = answer_of(list[i].first, v); got != alone[i]) {
                        ++wrong;
                        if (!wrong_taken.test_and_set())
                            first_wrong = format_call(list[i].first, list[i].second) + " gave " + shown_answer(got) + " in a thread, " +
                                          shown_answer(alone[i]) + " alone";
                    }
                }
            });
        }
        for (auto& w : workers) w.join();
    }
    expect(wrong == 0, std::to_string(wrong.load()) + " of " + std::to_string(made.load()) + " calls from " + std::to_string(kThreads) +
                           " threads gave another answer than alone; first " + first_wrong);
    const double limit_ms = options.timeout_seconds * 1000 / 2;
    expect(worst <= limit_ms, "a call from " + std::to_string(kThreads) + " threads took " + milliseconds_text(worst) +
                                  ", more than half the --timeout: a caller waits on the others");
    if (state.progress.failed == 0)
        tally = Finding{true, summary,
                        std::to_string(made.load()) + " calls from " + std::to_string(kThreads) + " threads at once, every answer as alone; the longest took " + milliseconds_text(worst),
                        true, true};
}

void Checker::reload()
{
    const auto list = reading_calls(*this, false);
    if (list.empty()) return;
    std::vector<std::string> first;
    for (const auto& [f, args] : list) first.push_back(answer_of(f, call(f, args)));
    Holdings at_start{}, now{};
    int changed = 0;
    std::string first_change;
    for (int cycle = 1; cycle <= kReloads; ++cycle) {
        unload(cycle, kReloads);
        load(cycle, kReloads);
        if (!is_loaded()) {
            expect(false, "load " + std::to_string(cycle) + " of " + std::to_string(kReloads) + " failed: " + load_error());
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string got = answer_of(list[i].first, call(list[i].first, list[i].second));
            if (got != first[i] && got != "(none)" && first[i] != "(none)" && !changed++)
                first_change = format_call(list[i].first, list[i].second) + " gave " + shown_answer(got) + " after load " + std::to_string(cycle) +
                               ", " + shown_answer(first[i]) + " before";
        }
        (cycle == kMeasuredFrom ? at_start : now) = holdings();
    }
    if (skipping_) return;
    expect(changed == 0, std::to_string(changed) + " answers changed after a reload; first " + first_change);
    const long long loads = kReloads - kMeasuredFrom, handles = now.handles - at_start.handles, bytes = now.bytes - at_start.bytes;
    const bool measured = resume_from_ == 0;  // every load was made here
    if (measured) {
        expect(handles < loads, "the process held " + std::to_string(handles) + " more handles after " + std::to_string(loads) + " more loads");
        expect(!kMemoryTells || bytes < loads * kLeakPerLoad, "the process held " + std::to_string(bytes / 1024) + " KiB more after " + std::to_string(loads) + " more loads");
    }
    if (state.progress.failed == 0)
        tally = Finding{true, summary, std::to_string(kReloads) + " loads and unloads, the same answers" +
                                           (measured ? "; handles " + std::string(handles > 0 ? "+" : "") + std::to_string(handles) + ", memory " +
                                                           std::string(bytes > 0 ? "+" : "") + std::to_string(bytes / 1024) + " KiB over the last " +
                                                           std::to_string(loads)
                                                     : ""),
                        true, true};
}

}  // namespace fictif::probe
