#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class Layer;
class View;
struct AnimationBatch;
struct AnimationEngine;

// Bits as on the mobile framework, so recorded options compare with its constants.
enum class AnimationOptions : std::uint32_t {
    none = 0,
    layoutSubviews = 1u << 0,
    allowUserInteraction = 1u << 1,
    beginFromCurrentState = 1u << 2,
    repeat = 1u << 3,
    autoreverse = 1u << 4,
    curveEaseInOut = 0u << 16,
    curveEaseIn = 1u << 16,
    curveEaseOut = 2u << 16,
    curveLinear = 3u << 16,
    transitionFlipFromLeft = 1u << 20,
    transitionFlipFromRight = 2u << 20,
    transitionCurlUp = 3u << 20,
    transitionCurlDown = 4u << 20,
    transitionCrossDissolve = 5u << 20,
    transitionFlipFromTop = 6u << 20,
    transitionFlipFromBottom = 7u << 20,
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return AnimationOptions(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool hasOption(AnimationOptions set, AnimationOptions bit) {
    return (std::uint32_t(set) & std::uint32_t(bit)) == std::uint32_t(bit);
}
// The transition kind (bits 20-23) of a set of options.
constexpr AnimationOptions transitionOf(AnimationOptions set) {
    return AnimationOptions(std::uint32_t(set) & (0xfu << 20));
}

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, AffineTransform, Color>;

enum class AnimationKind {
    basic,       // added to a layer by key
    property,    // a view property changed inside View::animate
    spring,      // the same inside the spring variant
    transition,  // View::transition over a whole view
};

// One animation on a layer. View animations make these for each property they change ("position",
// "bounds", "opacity", "transform", "backgroundColor"); code may add its own (`BasicAnimation`).
// The model value is final at once; the animation keeps the from/to values for the renderer and tests.
class Animation : public std::enable_shared_from_this<Animation> {
  public:
    virtual ~Animation() = default;

    AnimationKind kind = AnimationKind::basic;
    std::string keyPath;
    AnimationValue fromValue;
    AnimationValue toValue;
    double duration = 0.25;
    double delay = 0;
    AnimationOptions options = AnimationOptions::none;
    // Infinity repeats forever (never finishes by itself).
    double repeatCount = 0;
    bool autoreverses = false;
    bool isRemovedOnCompletion = true;
    double dampingRatio = 1;     // spring only
    double initialVelocity = 0;  // spring only
    // Called once when the animation stops: true when it ran to its end, false when removed or replaced.
    std::function<void(bool finished)> didStop;

    // Set when added: the clock time it began, and where it runs.
    double beginTime() const { return beginTime_; }
    std::shared_ptr<Layer> layer() const { return layer_.lock(); }
    std::shared_ptr<View> view() const;
    bool isRunning() const { return running_; }
    bool repeatsForever() const;

    // Tests: while recording is on, every animation added since the last `clearRecorded()`, in the order
    // added (at most the last few thousand). Off by default, so a host keeps no finished animation;
    // switching it off forgets what was recorded.
    static void setRecording(bool on);
    static bool isRecording();
    static const std::vector<std::shared_ptr<Animation>>& recorded();
    static void clearRecorded();

  private:
    friend class Layer;
    friend struct AnimationEngine;
    void stop(bool finished);

    double beginTime_ = 0;
    std::weak_ptr<Layer> layer_;
    std::string key_;
    bool running_ = false;
    std::uint64_t timer_ = 0;
    std::shared_ptr<AnimationBatch> batch_;
};

// An explicit animation of one key path ("contents", "transform.scale", ...).
class BasicAnimation : public Animation {
  public:
    static std::shared_ptr<BasicAnimation> create(std::string keyPath) {
        auto animation = std::make_shared<BasicAnimation>();
        animation->keyPath = std::move(keyPath);
        return animation;
    }
};

// Groups changes: completions of animations removed inside a transaction are delivered after the
// outermost commit. Inside an open transaction, a change to a layer with implicit actions
// (`Layer::hasImplicitActions`) is animated over the transaction's duration unless its actions are
// disabled; changes inside a `View::animate` block follow that block instead.
class Transaction {
  public:
    static constexpr double defaultAnimationDuration = 0.25;

    static void begin();
    static void commit();
    static bool isOpen();
    // The innermost open transaction's settings; setting them with none open does nothing.
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static bool disableActions();
    static void setDisableActions(bool disable);
};

}  // namespace tarvo::ui
