/*
 * Keeps the books on animations: which ones a layer change starts, when they end and when
 * callbacks run; no intermediate values are computed here. View::animate and View::transition go
 * through AnimationEngine::run, which pushes a context, runs the caller's block and, unless it
 * repeats, sets one timer for the whole batch. Layer::changed consults the top context, or the
 * open transaction when that context has no batch, and registers animations through
 * Layer::addAnimation. Animation::stop reports each ending to its batch. Completions and stop
 * callbacks pass through one queue that holds them back while a block or transaction is open.
 */
#include "tarvo/platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Layer.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

// The animations made by one View::animate / View::transition call and its completion.
struct AnimationBatch {
    View::Completion completion;
    // Weak, because each animation owns its batch through batch_; strong pointers here would form
    // a cycle.
    std::vector<std::weak_ptr<Animation>> animations;
    // Animations added to the batch and not yet stopped.
    int outstanding = 0;
    // Turns false as soon as one animation is stopped early and never returns to true; the
    // completion receives it.
    bool finished = true;
    bool delivered = false;
    // Zero means that no timer is set.
    foundation::RunLoop::TimerId timer = 0;
};

struct AnimationEngine {
    struct Context {
        double duration = 0;
        double delay = 0;
        AnimationOptions options = AnimationOptions::none;
        AnimationKind kind = AnimationKind::property;
        double damping = 1;
        double velocity = 0;
        std::shared_ptr<AnimationBatch> batch;  // none: changes are not animated
    };

    // This state is the main thread's: every public call that changes it (View::animate, transition,
    // performWithoutAnimation, Transaction, the recorder, Layer::addAnimation and its removals) is checked
    // (MainThread.h); the rest runs from those calls or from the main run loop's timers.
    static std::vector<Context>& contexts() {
        static auto* stack =
            new std::vector<Context>();  // never destroyed: views may stop animations at exit
        return *stack;
    }
    // Completions wait while a transaction or an animation block is open.
    static int& holds() {
        static int depth = 0;
        return depth;
    }
    static int& transactions() {
        static int depth = 0;
        return depth;
    }
    struct TransactionSettings {
        double duration = Transaction::defaultAnimationDuration;
        bool disableActions = false;
    };
    static std::vector<TransactionSettings>& transactionSettings() {
        static auto* stack = new std::vector<TransactionSettings>();
        return *stack;
    }
    static std::vector<std::function<void()>>& pending() {
        static auto* queue = new std::vector<std::function<void()>>();
        return *queue;
    }
    static std::vector<std::shared_ptr<Animation>>& recorded() {
        static auto* list = new std::vector<std::shared_ptr<Animation>>();  // tests read it
        return *list;
    }
    static bool& recording() {
        static bool on = false;  // tests switch it on
        return on;
    }

    // Runs the callback at once when nothing is held; otherwise it waits for the release that
    // brings the depth back to zero.
    static void deliver(std::function<void()> fn) {
        if (holds() > 0)
            pending().push_back(std::move(fn));
        else
            fn();
    }
    static void hold() { ++holds(); }
    static void release() {
        if (--holds() > 0) return;
        while (!pending().empty() && holds() == 0) {
            // The queue is taken out before any callback runs, since a callback may open a block
            // or transaction and so queue more or drain the queue itself. The clear gives the
            // moved-from vector a known, empty state. The loop stops if a callback leaves a hold
            // open.
            auto batch = std::move(pending());
            pending().clear();
            for (auto& fn : batch) fn();
        }
    }

    static void finishBatch(const std::shared_ptr<AnimationBatch>& batch) {
        if (batch->delivered) return;
        // Set before anything else, so the completion goes out once even when both the last stop
        // and the batch timer arrive here.
        batch->delivered = true;
        if (batch->timer) foundation::RunLoop::main().cancelTimer(batch->timer);
        batch->timer = 0;
        if (batch->completion) {
            // Moving the completion out lets its captures go after the call, even if something
            // still holds the batch. The result is copied now because delivery may come later.
            auto completion = std::move(batch->completion);
            const bool finished = batch->finished;
            deliver([completion = std::move(completion), finished] { completion(finished); });
        }
    }

    // The batch's time is up: every animation still running ends as finished.
    static void batchTimeUp(const std::shared_ptr<AnimationBatch>& batch) {
        // This timer has just fired, so its id is cleared to keep finishBatch from cancelling it.
        batch->timer = 0;
        for (auto& weak : batch->animations) {
            auto animation = weak.lock();
            if (!animation || !animation->running_) continue;
            ranToEnd(*animation);
        }
        // Usually this delivers the completion. If one of two animations was stopped early, the
        // count went from 2 to 1 and finished became false; stopping the other above then brought
        // it to 0 and already delivered false, and this call does nothing.
        finishBatch(batch);
    }

    // The caller must hold a shared pointer to the animation, because erasing the layer's entry
    // may drop the last other reference before stop is called. The entry goes first, so a didStop
    // callback already finds the layer without it.
    static void ranToEnd(Animation& animation) {
        if (auto layer = animation.layer(); layer && animation.isRemovedOnCompletion) {
            auto& list = layer->animations_;
            std::erase_if(list, [&](const auto& e) { return e.second.get() == &animation; });
        }
        animation.stop(true);
    }

    // A change inside an open transaction to a layer with implicit actions.
    static void implicitChange(Layer& layer, const char* key, const AnimationValue& from,
                               const AnimationValue& to) {
        // Only the innermost transaction's settings count. The animation made below has no batch,
        // so addAnimation gives it a timer of its own.
        if (transactionSettings().empty() || !layer.hasImplicitActions()) return;
        const TransactionSettings& settings = transactionSettings().back();
        if (settings.disableActions || settings.duration <= 0) return;
        auto animation = std::make_shared<Animation>();
        animation->keyPath = key;
        animation->fromValue = from;
        animation->toValue = to;
        animation->duration = settings.duration;
        layer.addAnimation(animation, key);
    }

    static void propertyChanged(Layer& layer, const char* key, const AnimationValue& from,
                                const AnimationValue& to) {
        // The top context alone decides. It has no batch in a block without a positive duration,
        // inside a transition or under performWithoutAnimation, even when an outer block is
        // animated; then only an open transaction can animate the change.
        if (contexts().empty() || !contexts().back().batch) {
            implicitChange(layer, key, from, to);
            return;
        }
        if (!layer.view_) return;
        // A view still under construction has no owner yet; its first geometry is not animated.
        if (layer.view_->weak_from_this().expired()) return;
        const Context& context = contexts().back();
        // Changing one property twice in a block moves the target of the same animation.
        if (auto existing = layer.runningAnimation(key); existing && existing->batch_ == context.batch) {
            existing->toValue = to;
            return;
        }
        auto animation = std::make_shared<Animation>();
        animation->kind = context.kind;
        animation->keyPath = key;
        animation->fromValue = from;
        animation->toValue = to;
        animation->duration = context.duration;
        animation->delay = context.delay;
        animation->options = context.options;
        animation->dampingRatio = context.damping;
        animation->initialVelocity = context.velocity;
        animation->batch_ = context.batch;
        layer.addAnimation(animation, key);
    }

    static void run(Context context, const std::shared_ptr<View>& transitionView,
                    const std::function<void()>& animations, View::Completion completion) {
        const bool animated = context.duration > 0;
        auto batch = std::make_shared<AnimationBatch>();
        batch->completion = std::move(completion);
        // Without a positive duration the changes apply unanimated, but the batch still exists, so
        // the completion comes from the run-loop timer below rather than from inside this call.
        context.batch = animated ? batch : nullptr;
        // Completions of animations that this block replaces wait until the block is over, so they
        // cannot run halfway through its changes.
        hold();
        if (animated && transitionView) {
            auto animation = std::make_shared<Animation>();
            animation->kind = AnimationKind::transition;
            animation->keyPath = "transition";
            animation->duration = context.duration;
            animation->delay = context.delay;
            animation->options = context.options;
            animation->batch_ = batch;
            transitionView->layer().addAnimation(animation, "transition");
        }
        // Inside a transition the content changes at once; the transition itself is the animation.
        if (transitionView) context.batch = nullptr;
        contexts().push_back(context);
        if (animations) animations();
        contexts().pop_back();
        const bool repeats = hasOption(context.options, AnimationOptions::repeat) && animated;
        // A batch whose animations were all stopped inside the block may be delivered already and
        // needs no timer. A repeating one gets none either: it completes when its last animation
        // stops, if any of them was stopped as unfinished. Otherwise a delay of 0.1 and a duration
        // of 0.3 fire after 0.4 seconds.
        if (!batch->delivered && !repeats) {
            // The timer owns the batch until it fires or is cancelled.
            batch->timer = foundation::RunLoop::main().addTimer(context.delay + context.duration,
                                                                [batch] { batchTimeUp(batch); });
        }
        // Comes after the context is popped, so changes made by waiting completions are not taken
        // for part of this block.
        release();
    }
};

// ---- Animation

std::shared_ptr<View> Animation::view() const {
    auto l = layer();
    return l ? l->view() : nullptr;
}

bool Animation::repeatsForever() const {
    return std::isinf(repeatCount) || hasOption(options, AnimationOptions::repeat);
}

void Animation::setRecording(bool on) {
    requireMainThread("Animation::setRecording");
    AnimationEngine::recording() = on;
    if (!on) AnimationEngine::recorded().clear();
}

bool Animation::isRecording() {
    return AnimationEngine::recording();
}

const std::vector<std::shared_ptr<Animation>>& Animation::recorded() {
    return AnimationEngine::recorded();
}

void Animation::clearRecorded() {
    requireMainThread("Animation::clearRecorded");
    AnimationEngine::recorded().clear();
}

void Animation::stop(bool finished) {
    // A second stop does nothing, which keeps the batch's count from being lowered twice for one
    // animation.
    if (!running_) return;
    running_ = false;
    if (timer_) foundation::RunLoop::main().cancelTimer(timer_);
    timer_ = 0;
    if (didStop) {
        // Copied into the queued call, because the animation may be gone by the time it is
        // delivered.
        auto callback = didStop;
        AnimationEngine::deliver([callback, finished] { callback(finished); });
    }
    // The batch (and the completion it holds) is let go once this animation no longer needs it.
    if (auto batch = std::move(batch_)) {
        batch->finished = batch->finished && finished;
        // Only an interrupted batch ends here, ahead of its timer. When every animation ran to its
        // end, batchTimeUp delivers the completion after its loop.
        if (--batch->outstanding == 0 && !batch->finished) AnimationEngine::finishBatch(batch);
    }
}

// ---- Layer animation entry points

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& key) {
    requireMainThread("Layer::addAnimation");
    if (!animation) return;
    // Callbacks raised by removing the old animation under this key wait until the new one is
    // fully registered.
    AnimationEngine::hold();
    removeAnimation(key);
    animation->layer_ = weak_from_this();
    animation->key_ = key;
    animation->running_ = true;
    animation->beginTime_ = foundation::RunLoop::main().now() + animation->delay;
    animations_.emplace_back(key, animation);
    if (AnimationEngine::recording()) {
        auto& recorded = AnimationEngine::recorded();
        // Bounds the record: at 4096 entries the oldest 1024 are dropped, leaving 3072 before the
        // new one is added.
        if (recorded.size() >= 4096) recorded.erase(recorded.begin(), recorded.begin() + 1024);
        recorded.push_back(animation);
    }
    // Batched animations share the batch's timer. One without a batch gets its own unless it
    // repeats forever, in which case it runs until something stops it.
    if (auto batch = animation->batch_) {
        batch->animations.push_back(animation);
        ++batch->outstanding;
    } else if (!animation->repeatsForever()) {
        // A repeat count below 1 still means one run, and reversing doubles it: duration 0.25,
        // count 2 and autoreverses make 4 cycles, so the timer fires 1 second after the delay.
        const double cycles = std::max(1.0, animation->repeatCount) * (animation->autoreverses ? 2 : 1);
        // The timer must not keep the animation alive; if it is gone by then, firing does nothing.
        std::weak_ptr<Animation> weak = animation;
        animation->timer_ =
            foundation::RunLoop::main().addTimer(animation->delay + animation->duration * cycles, [weak] {
                if (auto a = weak.lock()) {
                    a->timer_ = 0;
                    AnimationEngine::ranToEnd(*a);
                }
            });
    }
    AnimationEngine::release();
}

void Layer::changed(const char* key, const AnimationValue& from, const AnimationValue& to) {
    AnimationEngine::propertyChanged(*this, key, from, to);
}

// ---- Transaction

void Transaction::begin() {
    requireMainThread("Transaction::begin");
    ++AnimationEngine::transactions();
    // Each level starts from the default settings and takes nothing from the transaction around
    // it. The count, the settings stack and the hold move together here and in commit.
    AnimationEngine::transactionSettings().emplace_back();
    AnimationEngine::hold();
}

void Transaction::commit() {
    requireMainThread("Transaction::commit");
    // A commit without a matching begin is ignored; going on would pop an empty stack and release
    // a hold that belongs to someone else.
    if (AnimationEngine::transactions() == 0) return;
    --AnimationEngine::transactions();
    AnimationEngine::transactionSettings().pop_back();
    AnimationEngine::release();
}

double Transaction::animationDuration() {
    const auto& stack = AnimationEngine::transactionSettings();
    return stack.empty() ? defaultAnimationDuration : stack.back().duration;
}

void Transaction::setAnimationDuration(double seconds) {
    requireMainThread("Transaction::setAnimationDuration");
    // Outside a transaction there is nothing to set, and the value is dropped.
    if (auto& stack = AnimationEngine::transactionSettings(); !stack.empty()) stack.back().duration = seconds;
}

bool Transaction::disableActions() {
    const auto& stack = AnimationEngine::transactionSettings();
    return !stack.empty() && stack.back().disableActions;
}

void Transaction::setDisableActions(bool disable) {
    requireMainThread("Transaction::setDisableActions");
    if (auto& stack = AnimationEngine::transactionSettings(); !stack.empty())
        stack.back().disableActions = disable;
}

bool Transaction::isOpen() {
    return AnimationEngine::transactions() > 0;
}

// ---- View animation entry points

void View::animate(double duration, std::function<void()> animations, Completion completion) {
    animate(duration, 0, AnimationOptions::none, std::move(animations), std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options, std::function<void()> animations,
                   Completion completion) {
    requireMainThread("View::animate");
    AnimationEngine::Context context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    AnimationEngine::run(context, nullptr, animations, std::move(completion));
}

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity,
                   AnimationOptions options, std::function<void()> animations, Completion completion) {
    requireMainThread("View::animate");
    AnimationEngine::Context context;
    context.duration = duration;
    context.delay = delay;
    context.options = options;
    context.kind = AnimationKind::spring;
    context.damping = dampingRatio;
    context.velocity = initialVelocity;
    AnimationEngine::run(context, nullptr, animations, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                      std::function<void()> animations, Completion completion) {
    requireMainThread("View::transition");
    AnimationEngine::Context context;
    // Without a view nothing is animated, but the block still runs and the completion still
    // arrives by timer.
    context.duration = view ? duration : 0;
    context.options = options;
    context.kind = AnimationKind::transition;
    AnimationEngine::run(context, view, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    requireMainThread("View::performWithoutAnimation");
    // An empty context has no batch, so it hides an enclosing animated block until it is popped.
    AnimationEngine::contexts().push_back({});
    changes();
    AnimationEngine::contexts().pop_back();
}

bool View::areAnimationsEnabled() {
    // True outside any block as well; inside nested ones only the innermost counts, so it is false
    // within a transition's block.
    return AnimationEngine::contexts().empty() || AnimationEngine::contexts().back().batch != nullptr;
}

}  // namespace tarvo::ui
