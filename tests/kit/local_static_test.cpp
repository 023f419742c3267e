// A device's function-local static is initialised once, however many host
// threads reach it at the same moment: the kit keeps the compiler's
// thread-safe initialisation for the device's code.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "fictif.h"

namespace {

TEST(LocalStatic, EightThreadsInitialiseItOnce)
{
    fictif::host::DynamicLibrary library(LOCAL_STATIC_LIBRARY_FILE);
    ASSERT_TRUE(library.loaded()) << library.error();
    const auto ea = library.function<int(FICTIF_STDCALL*)(int)>("stdea");
    ASSERT_NE(ea, nullptr);

    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<int> values(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            values[static_cast<std::size_t>(t)] = ea(0);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ea(1), 1) << "initialisations of the device's local static";
    EXPECT_EQ(values, std::vector<int>(kThreads, 42));
}

}  // namespace
