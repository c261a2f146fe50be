#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/Layer.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo::ui {

class GestureRecognizer;
class GraphicsContext;
class LayoutConstraint;
class ViewController;
class Window;

enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

// Which edges and sizes follow the superview when it resizes (bits as on the mobile framework).
enum class AutoresizingMask : std::uint32_t {
    none = 0,
    flexibleLeftMargin = 1u << 0,
    flexibleWidth = 1u << 1,
    flexibleRightMargin = 1u << 2,
    flexibleTopMargin = 1u << 3,
    flexibleHeight = 1u << 4,
    flexibleBottomMargin = 1u << 5,
};
constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return AutoresizingMask(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool hasMask(AutoresizingMask set, AutoresizingMask bit) {
    return (std::uint32_t(set) & std::uint32_t(bit)) != 0;
}

// A rectangle of the view tree. Geometry lives in the layer; the view adds hierarchy, layout,
// events and drawing. Build with `View::create(frame)` or `ui::make<Subclass>(...)`.
class View : public std::enable_shared_from_this<View> {
  public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static std::shared_ptr<View> create(const Rect& frame = {}) { return make<View>(frame); }
    // Post-construction hook run by `ui::make`.
    virtual void didConstruct() {}

    // ---- Geometry
    Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    virtual void setCenter(Point center);
    AffineTransform transform() const { return layer_->transform(); }
    virtual void setTransform(const AffineTransform& transform);
    Layer& layer() const { return *layer_; }
    std::shared_ptr<Layer> layerPtr() const { return layer_; }

    // Registers `callback(oldFrame, newFrame)` for every assignment of `frame` (key-value observation
    // of "frame"); held while `owner` lives. Returns a token for `removeFrameObserver`.
    std::uint64_t addFrameObserver(std::weak_ptr<void> owner, std::function<void(Rect, Rect)> callback);
    void removeFrameObserver(std::uint64_t token);

    // ---- Appearance
    double alpha() const { return layer_->opacity(); }
    virtual void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<Color> color);
    // Inherited from the superview when not set; the platform's blue at the root.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    virtual void tintColorDidChange() {}
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) {
        requireMainThread("View::setClipsToBounds");
        layer_->setMasksToBounds(clips);
    }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    int tag() const { return tag_; }
    void setTag(int tag) {
        requireMainThread("View::setTag");
        tag_ = tag;
    }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) {
        requireMainThread("View::setUserInteractionEnabled");
        userInteractionEnabled_ = enabled;
    }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) {
        requireMainThread("View::setOpaque");
        opaque_ = opaque;
    }

    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier) {
        requireMainThread("View::setAccessibilityIdentifier");
        accessibilityIdentifier_ = std::move(identifier);
    }
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) {
        requireMainThread("View::setAccessibilityLabel");
        accessibilityLabel_ = std::move(label);
    }
    bool isAccessibilityElement() const { return isAccessibilityElement_; }
    void setIsAccessibilityElement(bool on) {
        requireMainThread("View::setIsAccessibilityElement");
        isAccessibilityElement_ = on;
    }

    // ---- Hierarchy (insertion order is z-order among equal z-positions)
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Re-parenting removes the view from its old superview first.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubview(std::shared_ptr<View> view, const std::shared_ptr<View>& above, bool aboveIt);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubview(std::size_t a, std::size_t b);
    // No-op when detached.
    void removeFromSuperview();
    bool isDescendant(const View& of) const;
    // This view first, then depth-first in subview order.
    std::shared_ptr<View> viewWithTag(int tag);
    // The window at the root of this view's tree, if any.
    std::shared_ptr<Window> window() const;

    virtual void willMoveToSuperview(const std::shared_ptr<View>& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>& /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& /*subview*/) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>& /*subview*/) {}

    // ---- Coordinates: `nullptr` means the window (the root of the tree).
    Point convert(Point point, const View* to) const;
    Point convert(Point point, const std::shared_ptr<View>& to) const { return convert(point, to.get()); }
    Point convertFrom(Point point, const View* from) const;
    Point convertFrom(Point point, const std::shared_ptr<View>& from) const {
        return convertFrom(point, from.get());
    }
    Rect convert(const Rect& rect, const View* to) const;
    Rect convert(const Rect& rect, const std::shared_ptr<View>& to) const { return convert(rect, to.get()); }
    Rect convertFrom(const Rect& rect, const View* from) const;
    Rect convertFrom(const Rect& rect, const std::shared_ptr<View>& from) const {
        return convertFrom(rect, from.get());
    }

    // ---- Events
    // The deepest visible, interactive view containing `point` (in this view's bounds space); front to
    // back by z-position then order. Skips hidden, alpha < 0.01 and interaction-disabled views.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // Views that handle simulated touches themselves (controls) return true; taps then do not reach
    // the recognisers of this view or its ancestors.
    virtual bool tracksTouches() const { return false; }
    virtual void touchesBegan(Point /*point*/) {}
    virtual void touchesMoved(Point /*point*/) {}
    virtual void touchesEnded(Point /*point*/) {}
    virtual void touchesCancelled() {}

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- First responder (one per window)
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder inside this view's subtree.
    bool endEditing(bool force);

    // ---- Layout
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the layout cycle for this subtree now.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) {
        requireMainThread("View::setAutoresizingMask");
        autoresizingMask_ = mask;
    }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) {
        requireMainThread("View::setAutoresizesSubviews");
        autoresizesSubviews_ = on;
    }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // (-1, -1) means no intrinsic size.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void invalidateIntrinsicContentSize();

    // Constraints: stored here, solved by the registered solver during the layout cycle.
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
    void updateConstraintsIfNeeded();
    virtual void updateConstraints() {}
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);

    // The solver of the constraint system, run during each layout cycle over the subtree being laid out.
    using ConstraintSolver = std::function<void(View& root)>;
    static void setConstraintSolver(ConstraintSolver solver);

    // Safe-area insets: a window's are settable (tests); a view's are its window's, clipped to it.
    virtual EdgeInsets safeAreaInsets() const;

    // ---- Drawing
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Custom drawing in bounds space; the renderer calls it.
    virtual void draw(GraphicsContext& /*context*/, const Rect& /*rect*/) {}
    // The display pass of the layout cycle hands each view marked as needing display to this handler
    // (the renderer may install one); the mark is cleared either way.
    using DisplayHandler = std::function<void(View& view)>;
    static void setDisplayHandler(DisplayHandler handler);
    // How often the display pass took this view (tests).
    int displayCount() const { return displayCount_; }

    // The controller whose root view this is (set by the controller).
    std::shared_ptr<ViewController> owningViewController() const { return owningController_.lock(); }
    void setOwningViewController(std::weak_ptr<ViewController> controller) {
        requireMainThread("View::setOwningViewController");
        owningController_ = std::move(controller);
    }

    // ---- Animations: model values change at once inside `animations`; the changed properties are
    // recorded as layer animations; `completion(finished)` runs through the clock.
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, std::function<void()> animations, Completion completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
                        std::function<void()> animations, Completion completion = {});
    static void animate(double duration, double delay, double dampingRatio, double initialVelocity,
                        AnimationOptions options, std::function<void()> animations,
                        Completion completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                           std::function<void()> animations, Completion completion = {});
    // Runs `changes` without animating them, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();

    // The layout cycle over a tree (the run loop runs it over every window after each pump).
    static void runLayoutCycle(View& root);
    // Whether any view asked for layout, constraints or display since the last call; clears the mark.
    static bool takePendingLayoutWork();

  private:
    friend class Layer;
    void layerGeometryChanged(const Rect& oldBounds);
    void resizeSubviews(Size oldSize);
    void attach(std::shared_ptr<View> view, std::size_t index);
    void notifyWindowChange(const std::shared_ptr<Window>& oldWindow,
                            const std::shared_ptr<Window>& newWindow);
    Point toWindow(Point point) const;
    Point fromWindow(Point point) const;

    std::shared_ptr<Layer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::weak_ptr<ViewController> owningController_;
    std::optional<Color> tintColor_;
    std::string accessibilityIdentifier_;
    std::optional<std::string> accessibilityLabel_;
    bool isAccessibilityElement_ = false;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    AutoresizingMask autoresizingMask_ = AutoresizingMask::none;
    int tag_ = 0;
    int displayCount_ = 0;
    bool userInteractionEnabled_ = true;
    bool opaque_ = true;
    bool autoresizesSubviews_ = true;
    bool translatesMask_ = true;
    bool needsLayout_ = true;
    bool needsUpdateConstraints_ = false;
    bool needsDisplay_ = false;
    struct FrameObserver {
        std::uint64_t token;
        std::weak_ptr<void> owner;
        std::function<void(Rect, Rect)> callback;
    };
    std::vector<FrameObserver> frameObservers_;
};

}  // namespace tarvo::ui
