#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tarvo/platform/foundation/Clock.h"
#include "tarvo/platform/foundation/WakeSignal.h"

namespace tarvo::foundation {

// The main run loop: blocks posted from any thread, timers on its clock, and observers that run after
// every pass (the user interface hooks its layout pass there). Everything it runs, it runs on the
// thread that pumps it.
class RunLoop {
  public:
    using Block = std::function<void()>;
    using TimerId = std::uint64_t;

    static RunLoop& main();

    // The main thread is the one that pumps the main run loop (first caller of a pump, or `adoptThread`).
    bool isCurrentThread() const;
    void adoptCurrentThread();

    // The clock; a system clock until a test installs a manual one.
    Clock& clock() const;
    std::shared_ptr<Clock> clockPtr() const;
    void setClock(std::shared_ptr<Clock> clock);
    // Installs a manual clock starting at 0 and returns it.
    std::shared_ptr<ManualClock> useManualClock();
    double now() const { return clock().now(); }

    // Runs `block` on the next pass. Safe from any thread.
    void post(Block block);

    // Runs `block` once the clock reaches now + `seconds` (repeating every `interval` seconds when it is
    // positive). Safe from any thread. Timers due at the same time fire in the order they were added.
    TimerId addTimer(double seconds, Block block, double interval = 0);
    void cancelTimer(TimerId id);
    bool hasTimer(TimerId id) const;

    // Runs after every pass that ran something, in registration order, until removed.
    std::uint64_t addObserver(Block block);
    void removeObserver(std::uint64_t id);

    // Runs every ready block and every due timer until none is left; returns whether anything ran.
    bool runUntilIdle();

    // Moves a manual clock forward in frames of 1/60 s, firing timers and running blocks in time order.
    // With a system clock it waits in real time instead.
    void advance(double seconds);

    // Pumps until `done` holds or `timeoutSeconds` of real time pass; returns `done()`.
    // For work that other threads post, such as network completions.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

    // For programs: pumps until `stop()`.
    void run();
    void stop();

    // Drops every pending block and timer (tests start clean).
    void reset();

    static constexpr double kFrame = 1.0 / 60.0;

  private:
    RunLoop() = default;

    struct Timer {
        double fireDate;
        double interval;
        std::uint64_t sequence;
        std::shared_ptr<Block> block;
    };

    bool runReadyBlocks();
    bool fireDueTimers(double upTo);
    void runObservers();

    mutable std::mutex mutex_;
    // Every posted block wakes the pumping thread: one futex call on each side at most.
    WakeSignal wake_;
    std::vector<Block> ready_;
    std::map<TimerId, Timer> timers_;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Block>>> observers_;
    TimerId nextId_ = 1;
    std::uint64_t nextSequence_ = 1;
    std::shared_ptr<Clock> clock_ = std::make_shared<SystemClock>();
    std::thread::id thread_{};
    bool stopped_ = false;
};

}  // namespace tarvo::foundation
