#include "tarvo/platform/foundation/Timer.h"

#include <algorithm>

namespace tarvo::foundation {

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() {
    if (id_) RunLoop::main().cancelTimer(id_);
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    auto& loop = RunLoop::main();
    timer->fireDate_ = loop.now() + interval;
    // The run loop's block owns the timer while it is scheduled.
    std::shared_ptr<Timer> held = timer;
    const double every = repeats ? std::max(interval, 1e-4) : 0;
    timer->id_ = loop.addTimer(
        interval,
        [held]() mutable {
            if (!held) return;
            auto self = held;
            if (!self->repeats_) held.reset();
            self->fireDate_ = RunLoop::main().now() + self->interval_;
            self->fire();
        },
        every);
    return timer;
}

void Timer::fire() {
    if (!valid_) return;
    auto self = shared_from_this();
    // A block that invalidates its own timer must not be destroyed while it runs.
    const auto block = block_;
    if (block) block(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    block_ = nullptr;
    if (id_) RunLoop::main().cancelTimer(id_);
    id_ = 0;
}

}  // namespace tarvo::foundation
