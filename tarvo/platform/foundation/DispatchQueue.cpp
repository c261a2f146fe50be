#include "tarvo/platform/foundation/DispatchQueue.h"

#include <deque>
#include <thread>
#include <vector>

#include "tarvo/platform/foundation/GuardedCall.h"
#include "tarvo/platform/foundation/RunLoop.h"

namespace tarvo::foundation {

struct DispatchQueue::Pool {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Block> work;
    std::vector<std::thread> threads;
    bool stopping = false;

    explicit Pool(unsigned count) {
        for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { loop(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        cv.notify_all();
        for (auto& t : threads) t.join();
    }
    void loop() {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [this] { return stopping || !work.empty(); });
                if (work.empty()) return;  // stopping and drained
                block = std::move(work.front());
                work.pop_front();
            }
            // An exception escaping a worker would end the whole host.
            runGuarded("DispatchQueue", block);
        }
    }
    void push(Block block) {
        {
            std::lock_guard lock(mutex);
            work.push_back(std::move(block));
        }
        cv.notify_one();
    }
};

DispatchQueue::DispatchQueue(bool isMain) : isMain_(isMain) {
    if (!isMain_) pool_ = std::make_unique<Pool>(kGlobalWorkers);
}

DispatchQueue::~DispatchQueue() = default;

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* queue = new DispatchQueue(true);
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue(false);  // joined at exit
    return queue;
}

void DispatchQueue::async(Block block) {
    if (isMain_) {
        RunLoop::main().post(std::move(block));
    } else {
        pool_->push(std::move(block));
    }
}

void DispatchQueue::asyncAfter(double seconds, Block block) {
    if (isMain_) {
        RunLoop::main().addTimer(seconds, std::move(block));
        return;
    }
    pool_->push([seconds, block = std::move(block)] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        runGuarded("DispatchQueue", block);
    });
}

void DispatchSemaphore::signal() {
    // Notified under the lock: a waiter that returns may destroy the semaphore at once, so nothing of
    // it may be touched after the lock is released.
    std::lock_guard lock(mutex_);
    ++value_;
    cv_.notify_one();
}

bool DispatchSemaphore::wait(double seconds) {
    // An unbounded or absurd wait would wrap the deadline into the past; a year is forever here.
    constexpr double kLongest = 365.0 * 24 * 3600;
    if (!(seconds < kLongest)) seconds = kLongest;  // also catches NaN
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    if (!cv_.wait_until(lock, deadline, [this] { return value_ > 0; })) return false;
    --value_;
    return true;
}

void DispatchSemaphore::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return value_ > 0; });
    --value_;
}

}  // namespace tarvo::foundation
