#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvo::foundation {

// The main queue runs blocks on the main run loop; the global queue on a small pool of worker threads.
class DispatchQueue {
  public:
    using Block = std::function<void()>;

    static DispatchQueue& main();
    static DispatchQueue& global();
    // How many worker threads the global queue runs blocks on.
    static constexpr unsigned kGlobalWorkers = 4;

    // Safe from any thread; never runs `block` inline.
    void async(Block block);
    // Runs `block` once `seconds` have passed on the run loop's clock (main queue) or in real time.
    void asyncAfter(double seconds, Block block);

    bool isMain() const { return isMain_; }

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;
    ~DispatchQueue();

  private:
    explicit DispatchQueue(bool isMain);
    struct Pool;
    bool isMain_;
    std::unique_ptr<Pool> pool_;
};

// A counting semaphore with a bounded wait, for the rare synchronous call.
class DispatchSemaphore {
  public:
    explicit DispatchSemaphore(long value = 0) : value_(value) {}
    void signal();
    // Waits up to `seconds`; returns false on time-out.
    bool wait(double seconds);
    void wait();

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    long value_;
};

}  // namespace tarvo::foundation
