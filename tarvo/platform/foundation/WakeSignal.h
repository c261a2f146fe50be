#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tarvo::foundation {

// Puts threads to sleep until a condition guarded by a mutex holds, like a condition variable, for the
// hand-offs on every request's path. A sleeper costs one futex wait and its waker one futex wake; a
// notify with nobody asleep costs no system call. (A condition variable also takes its mutex back as
// contended after every wake, so the next unlock makes one more futex call on each side.)
class WakeSignal {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Sleeps, with `lock` released, until `ready()` holds under the lock or `deadline` passes; returns
    // `ready()`. Spurious wakes are absorbed.
    template <class Ready>
    bool waitUntil(std::unique_lock<std::mutex>& lock, Deadline deadline, Ready ready) {
        while (!ready()) {
            if (deadline != Deadline::max() && std::chrono::steady_clock::now() >= deadline) return ready();
            // Taken under the lock: a notify that follows any later change of the condition moves it.
            const std::uint32_t seen = generation_.load(std::memory_order_relaxed);
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            lock.unlock();
            sleep(seen, deadline);
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            lock.lock();
        }
        return true;
    }

    template <class Ready>
    void wait(std::unique_lock<std::mutex>& lock, Ready ready) {
        waitUntil(lock, Deadline::max(), ready);
    }

    // Wakes every sleeper. Call it after changing the condition under the mutex, best once the mutex is
    // released (the sleeper then takes it back without waiting).
    void notifyAll() noexcept;

  private:
    void sleep(std::uint32_t seen, Deadline deadline) noexcept;

    std::atomic<std::uint32_t> generation_{0};
    std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace tarvo::foundation
