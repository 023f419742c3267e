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

// Eight threads taking the lock as fast as they can: every increment under
// it counts, and every thread is served as often as the others. The worst
// wait is printed, as information only.
TEST(Lock, ExcludesAndServesEveryThread)
{
    constexpr int kRounds = 1000;
    fictif::kit::Lock lock;
    long counter = 0;
    std::vector<std::chrono::steady_clock::duration> worst(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const auto asked = std::chrono::steady_clock::now();
                std::lock_guard hold(lock);
                worst[t] = std::max(worst[t], std::chrono::steady_clock::now() - asked);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds);
    const auto longest = *std::max_element(worst.begin(), worst.end());
    std::printf("worst wait of %d threads: %.3f ms\n", kThreads,
                std::chrono::duration<double, std::milli>(longest).count());
}

}  // namespace
