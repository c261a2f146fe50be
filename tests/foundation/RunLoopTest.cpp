/*
 * Drives the main run loop, its timers, the dispatch queues, the semaphore and the log capture
 * through real calls. The tests that create a ManualClockScope move time themselves with advance,
 * so due times are exact and nothing sleeps, while the semaphore, worker and cross-thread tests
 * use real threads. RunLoop::main() is shared by the tests here, so blocks that capture locals by
 * reference have to run or be dropped before those locals go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/Timer.h"
#include "tests/support/TestEnvironment.h"

using namespace tarvo::foundation;

TEST(RunLoop, TimersFireInTimeOrderAsTheClockAdvances) {
    tarvo::testing::ManualClockScope scope;
    std::vector<std::string> order;
    auto& loop = RunLoop::main();
    loop.addTimer(0.5, [&] { order.push_back("b@" + std::to_string(loop.now())); });
    loop.addTimer(0.1, [&] { order.push_back("a@" + std::to_string(loop.now())); });
    // Due at the same 0.5 as "b" but added later: the expected order shows that ties fire in the
    // order they were added.
    loop.addTimer(0.5, [&] { order.push_back("c"); });
    // Reaches only the timer at 0.1. Its label reads 0.100000 rather than 0.200000, so inside a
    // block now() is the timer's own due time, not the end of the advance.
    scope.advance(0.2);
    EXPECT_EQ(order, (std::vector<std::string>{"a@0.100000"}));
    scope.advance(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a@0.100000", "b@0.500000", "c"}));
}

TEST(RunLoop, RepeatingTimerFiresUntilCancelled) {
    tarvo::testing::ManualClockScope scope;
    int fired = 0;
    // First delay and interval are both 0.25, so one second gives 0.25, 0.5, 0.75 and 1.0: four
    // firings, the one exactly at the end included.
    auto id = RunLoop::main().addTimer(
        0.25, [&] { ++fired; }, 0.25);
    scope.advance(1.0);
    EXPECT_EQ(fired, 4);
    RunLoop::main().cancelTimer(id);
    scope.advance(1.0);
    EXPECT_EQ(fired, 4);
}

// The block of a timer may invalidate the timer and go on using what it captured.
TEST(Timer, ABlockThatInvalidatesItsTimerKeepsItsCapturesUntilItReturns) {
    tarvo::testing::ManualClockScope scope;
    std::vector<std::string> seen;
    auto label = std::make_shared<std::string>("tick");
    auto timer = Timer::scheduledTimer(0.5, true, [&seen, label](Timer& t) {
        t.invalidate();
        seen.push_back(*label);
    });
    // Leaves the copy captured by the block as the only owner of the string. If invalidate()
    // destroyed the block at once, the read of *label after it would touch freed memory.
    label.reset();
    // Two seconds would hold four periods, yet one entry is expected because the first firing
    // invalidates the timer.
    scope.advance(2.0);
    EXPECT_EQ(seen, std::vector<std::string>{"tick"});
    EXPECT_FALSE(timer->isValid());
}

// Dropping the pending work lets go of scheduled timers, whose clean-up talks to the run loop again.
TEST(RunLoop, ResetDropsScheduledTimersThatNobodyElseHolds) {
    tarvo::testing::ManualClockScope scope;
    int fired = 0;
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(0.5, true, [&](Timer&) { ++fired; });
    ASSERT_FALSE(weak.expired());  // the run loop holds it while it is scheduled
    RunLoop::main().reset();
    EXPECT_TRUE(weak.expired());
    scope.advance(1.0);
    EXPECT_EQ(fired, 0);
}

TEST(DispatchQueue, MainQueueRunsOnlyWhenPumpedAndOnTheMainThread) {
    tarvo::testing::ManualClockScope scope;
    std::atomic<bool> ran{false};
    std::thread::id where;
    DispatchQueue::global().async([&] {
        DispatchQueue::main().async([&] {
            where = std::this_thread::get_id();
            // Set last, after the thread id is stored, so a true flag means that the id can be
            // read.
            ran = true;
        });
    });
    // Pumping here is what lets the inner block run: the worker only queues it for the main
    // thread.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load(); }, 5));
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(DispatchQueue, AsyncAfterUsesTheClock) {
    tarvo::testing::ManualClockScope scope;
    bool ran = false;
    DispatchQueue::main().asyncAfter(1.0, [&] { ran = true; });
    scope.advance(0.9);
    EXPECT_FALSE(ran);
    scope.advance(0.2);
    EXPECT_TRUE(ran);
}

TEST(DispatchSemaphore, TimesOut) {
    DispatchSemaphore semaphore;
    EXPECT_FALSE(semaphore.wait(0.01));
    // A signal given while nobody waits is kept, so the next wait succeeds at once.
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0.01));
}

TEST(Log, JoinsItemsWithOneBlank) {
    LogCapture capture;
    log("json:", 42, true, "x");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"json: 42 true x"}));
}

TEST(DispatchSemaphore, AnEndlessWaitStillWaits) {
    DispatchSemaphore semaphore;
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        semaphore.signal();
    });
    // Infinity has no finite deadline, and converting it to a clock duration could overflow into a
    // wait that ends at once with false. The signaller's 20 ms delay makes such an early return
    // show.
    EXPECT_TRUE(semaphore.wait(std::numeric_limits<double>::infinity()));
    signaller.join();
}

TEST(RunLoop, AThrowingBlockIsLoggedAndTheRestOfItsBatchStillRuns) {
    tarvo::testing::ManualClockScope scope;
    LogCapture capture;
    std::vector<int> ran;
    auto& loop = RunLoop::main();
    loop.post([&] { ran.push_back(1); });
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([&] { ran.push_back(3); });
    loop.addTimer(0.1, [] { throw std::logic_error("timer boom"); });
    loop.addTimer(0.2, [&] { ran.push_back(4); });
    // Runs the three posted blocks; the two timers stay pending until the clock is advanced past
    // 0.1 and 0.2.
    loop.runUntilIdle();
    scope.advance(0.5);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(capture.contains("boom"));
    EXPECT_TRUE(capture.contains("timer boom"));
}

TEST(DispatchQueue, AThrowingWorkerBlockDoesNotEndTheProcess) {
    LogCapture capture;
    std::atomic<bool> after{false};
    DispatchSemaphore done;
    // An exception that leaves a thread's function ends the whole process, so the worker has to
    // catch it around the block.
    DispatchQueue::global().async([] { throw std::runtime_error("worker boom"); });
    DispatchQueue::global().async([&] {
        after = true;
        done.signal();
    });
    ASSERT_TRUE(done.wait(10.0));
    EXPECT_TRUE(after);
    // The failing block logs on its own worker: wait for its line before the capture goes away.
    for (int i = 0; i < 1000 && !capture.contains("worker boom"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(capture.contains("worker boom"));
}

TEST(RunLoop, BlocksPostedFromAnotherThreadWakeThePumpingThreadEveryTime) {
    std::atomic<int> ran{0};
    constexpr int kRounds = 2000;
    std::thread poster([&] {
        for (int i = 0; i < kRounds; ++i) {
            // One block at a time, each posted while the main thread sleeps or is about to.
            while (ran.load() != i) std::this_thread::yield();
            RunLoop::main().post([&] { ++ran; });
        }
    });
    // Round i ends once ran exceeds i, which in turn lets the poster send block i + 1. A single
    // missed wake-up would leave both sides waiting until the limit of 30 runs out and the round
    // fails.
    for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(RunLoop::main().runUntil([&] { return ran > i; }, 30)) << i;
    poster.join();
    EXPECT_EQ(ran.load(), kRounds);
}
