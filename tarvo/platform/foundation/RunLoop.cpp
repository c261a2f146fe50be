/*
 * Runs posted blocks, timers and observers on the thread that pumps the loop. post() and
 * addTimer() store the work and wake the loop; runUntilIdle() drains it in passes, ready blocks
 * first, due timers next, observers last. runUntil(), run() and advance() repeat that until a
 * condition holds, a stop is asked for or a manual clock reaches its target. mutex_ guards the
 * shared state and is let go before a block runs, so blocks may call back into the loop.
 */
#include "tarvo/platform/foundation/RunLoop.h"

#include <algorithm>
#include <limits>

#include "tarvo/platform/foundation/GuardedCall.h"

namespace tarvo::foundation {

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // never destroyed: worker threads may post during exit
    return *loop;
}

bool RunLoop::isCurrentThread() const {
    std::lock_guard lock(mutex_);
    // Until a thread is adopted or has pumped the loop, whichever thread asks passes for the
    // loop's own.
    return thread_ == std::thread::id{} || thread_ == std::this_thread::get_id();
}

void RunLoop::adoptCurrentThread() {
    std::lock_guard lock(mutex_);
    thread_ = std::this_thread::get_id();
}

Clock& RunLoop::clock() const {
    std::lock_guard lock(mutex_);
    return *clock_;
}

// Shares ownership, so the clock outlives a setClock() made while the caller still uses it, as
// advance() does.
std::shared_ptr<Clock> RunLoop::clockPtr() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::shared_ptr<ManualClock> RunLoop::useManualClock() {
    auto manual = std::make_shared<ManualClock>();
    setClock(manual);
    return manual;
}

void RunLoop::post(Block block) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(block));
    }
    wake_.notifyAll();
}

RunLoop::TimerId RunLoop::addTimer(double seconds, Block block, double interval) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        const double start = clock_->now();
        // A negative delay is due at once. The sequence decides between timers with the same date:
        // the one added first fires first.
        timers_.emplace(id, Timer{start + std::max(0.0, seconds), interval, nextSequence_++,
                                  std::make_shared<Block>(std::move(block))});
    }
    wake_.notifyAll();
    return id;
}

void RunLoop::cancelTimer(TimerId id) {
    // The block is let go outside the lock: what it owns may cancel timers as it goes.
    std::shared_ptr<Block> released;
    std::lock_guard lock(mutex_);
    if (auto it = timers_.find(id); it != timers_.end()) {
        released = std::move(it->second.block);
        timers_.erase(it);
    }
}

bool RunLoop::hasTimer(TimerId id) const {
    std::lock_guard lock(mutex_);
    return timers_.count(id) != 0;
}

std::uint64_t RunLoop::addObserver(Block block) {
    std::lock_guard lock(mutex_);
    const auto id = nextId_++;
    observers_.emplace_back(id, std::make_shared<Block>(std::move(block)));
    return id;
}

void RunLoop::removeObserver(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

bool RunLoop::runReadyBlocks() {
    std::vector<Block> batch;
    {
        std::lock_guard lock(mutex_);
        if (thread_ == std::thread::id{}) thread_ = std::this_thread::get_id();
        // Blocks posted while this batch runs land in the emptied ready_ and wait for the next
        // call.
        batch.swap(ready_);
    }
    // One throwing block must not drop the others of its batch.
    for (auto& block : batch) runGuarded("RunLoop", block);
    return !batch.empty();
}

// Fires the timers due by `upTo`, earliest first. The search starts afresh after each one, since
// its block may have added or cancelled others.
bool RunLoop::fireDueTimers(double upTo) {
    bool ran = false;
    for (;;) {
        std::shared_ptr<Block> block;
        {
            std::lock_guard lock(mutex_);
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.fireDate > upTo) continue;
                if (due == timers_.end() || it->second.fireDate < due->second.fireDate ||
                    (it->second.fireDate == due->second.fireDate &&
                     it->second.sequence < due->second.sequence))
                    due = it;
            }
            if (due == timers_.end()) break;
            // Shared, so the block lives through its own run even if it cancels its timer.
            block = due->second.block;
            // A manual clock moves to the timer's own date so the block sees the time it was due.
            if (auto* manual = dynamic_cast<ManualClock*>(clock_.get());
                manual && manual->now() < due->second.fireDate)
                manual->set(due->second.fireDate);
            if (due->second.interval > 0) {
                // Counted from the due date, not from now, so a late timer does not drift and
                // makes up for missed dates: due at 1.0 with interval 0.5, it runs for 1.0, 1.5
                // and 2.0 when `upTo` is 2.0. The new sequence puts it behind the others already
                // due on its next date.
                due->second.fireDate += due->second.interval;
                due->second.sequence = nextSequence_++;
            } else {
                timers_.erase(due);
            }
        }
        runGuarded("RunLoop timer", *block);
        ran = true;
        // What this timer posted runs before the next timer fires.
        runReadyBlocks();
    }
    return ran;
}

void RunLoop::runObservers() {
    std::vector<std::shared_ptr<Block>> observers;
    {
        std::lock_guard lock(mutex_);
        // Copied, so observers may add or remove observers as they run; one removed meanwhile
        // still runs in this round.
        for (auto& entry : observers_) observers.push_back(entry.second);
    }
    for (auto& observer : observers) runGuarded("RunLoop observer", *observer);
}

bool RunLoop::runUntilIdle() {
    bool any = false;
    // The bound ends a pump whose blocks keep posting new ones.
    for (int pass = 0; pass < 10000; ++pass) {
        bool ran = runReadyBlocks();
        // The call stands before `|| ran`, or timers would be passed over whenever a ready block
        // ran.
        ran = fireDueTimers(clock().now()) || ran;
        if (!ran) break;
        any = true;
        runObservers();
    }
    // The layout pass runs after every pump, even one that found nothing to do.
    if (!any) runObservers();
    return any;
}

void RunLoop::advance(double seconds) {
    auto clock = clockPtr();
    auto* manual = dynamic_cast<ManualClock*>(clock.get());
    if (!manual) {
        // Only a manual clock can be moved; with any other the loop is pumped for that long in
        // real time.
        runUntil([] { return false; }, seconds);
        return;
    }
    runUntilIdle();
    const double target = manual->now() + std::max(0.0, seconds);
    while (manual->now() < target) {
        // Time moves by one kFrame at most, so observers run in each frame and not just at the
        // target. The last frame is cut short at the target.
        const double frameEnd = std::min(target, manual->now() + kFrame);
        fireDueTimers(frameEnd);
        if (manual->now() < frameEnd) manual->set(frameEnd);
        runUntilIdle();
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    using namespace std::chrono;
    // Measured on the steady clock, as a manual clock_ would not move while the loop waits.
    const auto deadline =
        steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        const auto now = steady_clock::now();
        if (now >= deadline) return done();
        // Locked only after done() has returned, since done() may lock mutex_ itself, as the
        // condition in run() does.
        std::unique_lock lock(mutex_);
        auto wakeAt = deadline;
        if (!clock_->isManual()) {
            // A system clock timer may come due before anything is posted.
            double next = std::numeric_limits<double>::infinity();
            for (const auto& [id, timer] : timers_) next = std::min(next, timer.fireDate);
            // Without timers `next` stays infinite, which could not be converted to a clock
            // duration.
            if (next != std::numeric_limits<double>::infinity()) {
                const auto wait = duration<double>(std::max(0.0, next - clock_->now()));
                wakeAt = std::min(wakeAt, now + duration_cast<steady_clock::duration>(wait));
            }
        }
        wake_.waitUntil(lock, wakeAt, [this] { return !ready_.empty(); });
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // A stop() made before run() is forgotten here.
        stopped_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        // The short timeout brings control back to the check of stopped_ even when nothing is
        // posted.
        runUntil(
            [this] {
                std::lock_guard lock(mutex_);
                return stopped_;
            },
            0.05);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notifyAll();
}

// Drops pending blocks and timers; the observers, the clock and the adopted thread stay.
void RunLoop::reset() {
    // Dropped outside the lock: a dropped block may own a timer that cancels itself as it goes.
    std::vector<Block> ready;
    std::map<TimerId, Timer> timers;
    {
        std::lock_guard lock(mutex_);
        ready.swap(ready_);
        timers.swap(timers_);
    }
}

}  // namespace tarvo::foundation
