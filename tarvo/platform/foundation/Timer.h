#pragma once

#include <functional>
#include <memory>

#include "tarvo/platform/foundation/RunLoop.h"

namespace tarvo::foundation {

// A timer on the main run loop: fires when the clock passes its date, repeating when asked, until
// `invalidate()`. The run loop keeps a scheduled timer alive until it is invalidated or has fired.
class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_; }
    // Runs the block now; a non-repeating timer is then invalidated.
    void fire();
    double timeInterval() const { return repeats_ ? interval_ : 0; }
    double fireDate() const { return fireDate_; }

    Timer(double interval, bool repeats, Block block);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

  private:
    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    double fireDate_ = 0;
    RunLoop::TimerId id_ = 0;
};

}  // namespace tarvo::foundation
