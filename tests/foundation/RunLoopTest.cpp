#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace tarvo::foundation;

TEST(RunLoop, TimersFireInTimeOrderAsTheClockAdvances) {
    tarvo::testing::ManualClockScope scope;
    std::vector<std::string> order;
    auto& loop = RunLoop::main();
    loop.addTimer(0.5, [&] { order.push_back("b@" + std::to_string(loop.now())); });
    loop.addTimer(0.1, [&] { order.push_back("a@" + std::to_string(loop.now())); });
    loop.addTimer(0.5, [&] { order.push_back("c"); });
    scope.advance(0.2);
    EXPECT_EQ(order, (std::vector<std::string>{"a@0.100000"}));
    scope.advance(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a@0.100000", "b@0.500000", "c"}));
}

TEST(RunLoop, RepeatingTimerFiresUntilCancelled) {
    tarvo::testing::ManualClockScope scope;
    int fired = 0;
    auto id = RunLoop::main().addTimer(0.25, [&] { ++fired; }, 0.25);
    scope.advance(1.0);
    EXPECT_EQ(fired, 4);
    RunLoop::main().cancelTimer(id);
    scope.advance(1.0);
    EXPECT_EQ(fired, 4);
}

TEST(DispatchQueue, MainQueueRunsOnlyWhenPumpedAndOnTheMainThread) {
    tarvo::testing::ManualClockScope scope;
    std::atomic<bool> ran{false};
    std::thread::id where;
    DispatchQueue::global().async([&] {
        DispatchQueue::main().async([&] {
            where = std::this_thread::get_id();
            ran = true;
        });
    });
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
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0.01));
}

TEST(Log, JoinsItemsWithOneBlank) {
    LogCapture capture;
    log("json:", 42, true, "x");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"json: 42 true x"}));
}
