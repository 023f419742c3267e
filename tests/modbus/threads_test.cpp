// Host threads calling the Modbus driver at once: the driver serves them one
// request at a time, so that every answer is the register's, not a piece of
// another thread's reply. Against the fixture's pymodbus server, whose
// module fictif_modbus.ini beside the built driver describes.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dynamic_library.h"
#include "fictif.h"

namespace {

TEST(ModbusThreads, EveryThreadReadsItsOwnRegister)
{
    fictif::host::DynamicLibrary library(fictif::host::host_path(MODBUS_LIBRARY_FILE));
    ASSERT_TRUE(library.loaded()) << library.error();
    const auto ead = library.function<double(FICTIF_STDCALL*)(int)>("stdead");
    const auto ea = library.function<int(FICTIF_STDCALL*)(int)>("stdea");
    const auto eb = library.function<int(FICTIF_STDCALL*)(int)>("stdeb");
    ASSERT_TRUE(ead && ea && eb);
    // Holding register 0 holds 1234 (in hundredths), input registers 1-2
    // the float32 3.1415927, discrete input 4 is on.
    ASSERT_EQ(ea(0), 1234) << "the fixture's server does not answer";

    constexpr int kThreads = 8, kRounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                switch ((i + t) % 3) {
                case 0: wrong += ead(0) != 1234 * 0.01; break;
                case 1: wrong += ea(1) != 3; break;
                default: wrong += eb(0) != 1; break;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << kThreads * kRounds << " readings";
}

}  // namespace
