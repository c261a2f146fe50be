#pragma once

#include <atomic>
#include <chrono>

namespace tarvo::foundation {

// The time the run loop schedules timers, delayed blocks and animation frames on, in seconds.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // True when time only moves when a test moves it.
    virtual bool isManual() const { return false; }
};

// Real monotonic time, for programs.
class SystemClock final : public Clock {
  public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// Time that only moves when told to; tests own it.
class ManualClock final : public Clock {
  public:
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    void set(double seconds) { now_.store(seconds); }

  private:
    std::atomic<double> now_{0.0};
};

}  // namespace tarvo::foundation
