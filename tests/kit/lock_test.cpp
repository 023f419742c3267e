// fictif::kit::Lock: callers are served in the order they came, whatever
// the threads are numbered, and the lock excludes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "lock.h"

namespace {

constexpr int kThreads = 8;

constinit fictif::kit::Lock shared_lock;  // as a device declares one

// Waits until `count` callers hold or wait for the lock; false after 20 s
// (a caller that never queued).
bool wait_for_callers(const fictif::kit::Lock& lock, unsigned count)
{
    for (int i = 0; i < 20000; ++i) {
        if (lock.callers() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Threads queue one at a time while the test holds the lock, in the order
// `arrivals` gives their numbers; once released, the lock serves them in
// that order.
TEST(Lock, ServesCallersInTheOrderTheyCame)
{
    std::vector<int> arrivals(kThreads);
    std::iota(arrivals.begin(), arrivals.end(), 0);
    const std::vector<std::vector<int>> orders = {
        arrivals, {arrivals.rbegin(), arrivals.rend()}, {3, 6, 0, 7, 1, 5, 2, 4}};
    for (const auto& order : orders) {
        std::vector<int> served;
        std::vector<std::thread> threads;
        shared_lock.lock();
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int number = order[i];
            threads.emplace_back([&served, number] {
                const fictif::kit::LockGuard hold(shared_lock);
                served.push_back(number);
            });
            ASSERT_TRUE(wait_for_callers(shared_lock, static_cast<unsigned>(i + 2)))
                << "thread " << number << " never queued";
        }
        shared_lock.unlock();
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(served, order);
        EXPECT_EQ(shared_lock.callers(), 0u);
    }
}

// The worst wait of eight threads that each take `lock` `rounds` times and
// hold it for about `hold` each time, as a device holds its port for one
// exchange; `counter` counts the rounds served.
template <class L>
std::chrono::duration<double, std::milli> worst_wait(L& lock, int rounds, std::chrono::microseconds hold,
                                                     long& counter)
{
    std::vector<std::chrono::steady_clock::duration> worst(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                const auto asked = std::chrono::steady_clock::now();
                std::lock_guard held(lock);
                const auto served = std::chrono::steady_clock::now();
                worst[static_cast<std::size_t>(t)] = std::max(worst[static_cast<std::size_t>(t)], served - asked);
                ++counter;
                while (std::chrono::steady_clock::now() - served < hold) {
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return *std::max_element(worst.begin(), worst.end());
}

// Eight threads taking the lock as fast as they can: every increment under
// it counts. Then as a device's calls do, side by side with std::mutex:
// their worst waits are printed, as information only.
TEST(Lock, ExcludesAndServesEveryThread)
{
    fictif::kit::Lock lock;
    long counter = 0;
    worst_wait(lock, 1000, std::chrono::microseconds(0), counter);
    EXPECT_EQ(counter, long{kThreads} * 1000);

    std::mutex mutex;
    long ignored = 0;
    const auto with_lock = worst_wait(lock, 200, std::chrono::microseconds(100), ignored);
    const auto with_mutex = worst_wait(mutex, 200, std::chrono::microseconds(100), ignored);
    std::printf("worst wait of %d threads holding the lock 100 us a call: fictif::kit::Lock %.1f ms, "
                "std::mutex %.1f ms\n",
                kThreads, with_lock.count(), with_mutex.count());
}

}  // namespace
