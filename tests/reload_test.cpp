// Loading and unloading the library again and again leaves nothing behind:
// after a warm-up, a thousand more cycles (each with a call, so that every
// part of the module has run) grow neither the process's private memory nor
// its handles or descriptors. FICTIF_RELOAD_DRIVER names another driver to
// cycle the same way (the Lua and Modbus drivers, which carry more of the
// C++ library and Winsock).
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <malloc.h>
#endif

#include <gtest/gtest.h>

#include "fictif.h"
#include "device_fixture.h"

namespace fictif::test {
namespace {

struct Footprint {
    long long private_bytes;  // committed private memory (Windows), heap bytes in use (Linux)
    long long handles;        // the number the next handle gets (Windows), open descriptors (Linux)
};

#ifdef _WIN32
Footprint footprint()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Wine answers 0 to GetProcessHandleCount; the value of a new handle shows
    // a leak instead, since freed handle values are given out again.
    const HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const auto value = static_cast<long long>(reinterpret_cast<std::uintptr_t>(probe));
    CloseHandle(probe);
    // PagefileUsage is the commit charge, PrivateUsage on Windows; Wine fills
    // in only the former.
    return {static_cast<long long>(counters.PagefileUsage), value};
}
#else
Footprint footprint()
{
    // The heap in use, not resident pages: the loader's first uses of
    // fresh pages go on for a while and would look like growth.
    const long long heap = static_cast<long long>(mallinfo2().uordblks);
    long long descriptors = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) ++descriptors;
        closedir(fds);
    }
    return {heap, descriptors};
}
#endif

void load_call_unload()
{
    Library library(built_library_path());
    ASSERT_TRUE(is_loaded(library));
    using TextWrite = const char*(FICTIF_STDCALL*)(const char*, const char*);
    const auto sadstr = library.function<TextWrite>("stdsadstr");
    ASSERT_NE(sadstr, nullptr);
    ASSERT_STREQ(sadstr("0", "2.5"), "2.500000");
}

// A thousand cycles of `cycle` after ten of warm-up (the loader's own
// first-use allocations) grow neither handles nor memory beyond `most`
// bytes.
template <class Cycle>
void expect_nothing_left_behind(Cycle cycle, long long most)
{
    for (int i = 0; i < 10; ++i) cycle();
    const Footprint before = footprint();
    constexpr int kCycles = 1000;
    for (int i = 0; i < kCycles; ++i) cycle();
    const Footprint after = footprint();
    std::printf("after %d cycles: private memory %+lld bytes, handles %+lld\n", kCycles,
                after.private_bytes - before.private_bytes, after.handles - before.handles);
    EXPECT_LE(after.private_bytes - before.private_bytes, most);
    EXPECT_EQ(after.handles, before.handles);
}

TEST(Reload, AThousandCyclesLeaveNothingBehind)
{
    if (std::getenv("FICTIF_RELOAD_DRIVER")) GTEST_SKIP() << "another driver is cycled";
    // A leak of even 64 bytes a cycle would show as 64 KB; allow one page of
    // the process's own bookkeeping.
    expect_nothing_left_behind(load_call_unload, 4096);
}

TEST(Reload, AThousandCyclesOfAnotherDriverLeaveNothingBehind)
{
    const char* path = std::getenv("FICTIF_RELOAD_DRIVER");
    if (!path) GTEST_SKIP() << "FICTIF_RELOAD_DRIVER names no driver";
    expect_nothing_left_behind([path] {
        Library library(path);
        ASSERT_TRUE(library.loaded()) << path << ": " << library.error();
        using Text = const char*(FICTIF_STDCALL*)();
        using Reading = double(FICTIF_STDCALL*)(int);
        const auto titre = library.function<Text>("stdtitre");
        const auto detail = library.function<Text>("stddetail");
        const auto ead = library.function<Reading>("stdead");
        ASSERT_TRUE(titre && detail && ead);
        titre();
        detail();
        ead(0);
    }, 65536);  // Wine's own bookkeeping of a driver with more imports: a few pages, more under load
}

}  // namespace
}  // namespace fictif::test
