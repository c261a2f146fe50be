// The wake signal the request hand-offs sleep on: no wake may be lost between a check and the sleep.

#include "tarvo/platform/foundation/WakeSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace tarvo::foundation;

namespace {

std::chrono::steady_clock::time_point in(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

}  // namespace

TEST(WakeSignal, TwoThreadsTakingTurnsNeverMissAWake) {
    std::mutex mutex;
    WakeSignal signal;
    int turn = 0;  // even: this thread's, odd: the other's
    constexpr int kRounds = 20000;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        for (int i = 0; i < kRounds; ++i) {
            if (!signal.waitUntil(lock, in(30), [&] { return turn % 2 == 1; })) return;
            ++turn;
            lock.unlock();
            signal.notifyAll();
            lock.lock();
        }
    });
    std::unique_lock lock(mutex);
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(signal.waitUntil(lock, in(30), [&] { return turn % 2 == 0; })) << i;
        ++turn;
        lock.unlock();
        signal.notifyAll();
        lock.lock();
    }
    lock.unlock();
    other.join();
    EXPECT_EQ(turn, 2 * kRounds);
}

TEST(WakeSignal, AWaitWithNothingToComeEndsAtItsDeadlineUnready) {
    std::mutex mutex;
    WakeSignal signal;
    std::unique_lock lock(mutex);
    EXPECT_FALSE(signal.waitUntil(lock, in(0.01), [] { return false; }));
    EXPECT_TRUE(lock.owns_lock());
    signal.notifyAll();  // nobody asleep: nothing to do, and nothing kept for later
    EXPECT_FALSE(signal.waitUntil(lock, in(0.01), [] { return false; }));
}
