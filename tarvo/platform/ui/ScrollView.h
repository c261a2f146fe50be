#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class ScrollView;

// What a scroll view tells its delegate; every method is optional.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset, synchronously.
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    // Not sent when paging is on (as on the mobile framework); the delegate may move the target.
    virtual void scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point /*velocity*/,
                                           Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    // At the end of an animated `setContentOffset` that ran to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
};

// A view whose bounds origin is the content offset. Offsets are stored as given (never clamped);
// changing it tells the delegate at once. Animated changes step the offset once per frame of the
// run loop's clock; drags are simulated with beginDrag/dragTo/endDrag. It adds no subviews of its own.
class ScrollView : public View {
  public:
    // How long an animated offset change and a deceleration after a drag take.
    static constexpr double scrollAnimationDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {}) { return make<ScrollView>(frame); }

    Point contentOffset() const { return bounds().origin; }
    // A plain assignment: stops a running animation or deceleration without its end callback, then
    // sets the offset (telling the delegate when it changed).
    void setContentOffset(Point offset);
    // Animated: nothing at all when `offset` is the current offset; otherwise replaces a running
    // animation (which then sends no end callback) and moves frame by frame, telling the delegate at
    // every frame and `scrollViewDidEndScrollingAnimation` at the end.
    void setContentOffset(Point offset, bool animated);

    // Scrolls the least needed to show `rect` (in content coordinates), kept inside the content; the
    // rectangle's origin wins when it is larger than the view.
    void scrollRectToVisible(const Rect& rect, bool animated);

    Size contentSize() const { return contentSize_; }
    // Does not move the offset.
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets);
    // Where the indicators run; kept for the callers that set it (the indicators are not drawn).
    EdgeInsets scrollIndicatorInsets;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
        requireMainThread("ScrollView::setDelegate");
        delegate_ = std::move(delegate);
    }

    bool isPagingEnabled = false;
    bool isScrollEnabled = true;
    bool bounces = true;
    bool alwaysBounceHorizontal = false;
    bool alwaysBounceVertical = false;
    bool scrollsToTop = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool isDirectionalLockEnabled = false;
    bool delaysContentTouches = true;
    double decelerationRate = 0.998;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ && motion_->deceleration; }
    // Whether an animated `setContentOffset` is running.
    bool isScrollAnimating() const { return motion_ && !motion_->deceleration; }

    // A simulated drag. `beginDrag` does nothing while scrolling is off; `dragTo` moves the offset
    // (kept inside the content when bounces is off); `dragBy` moves it against a finger translation
    // from where the drag began; `endDrag` releases with a velocity in points per millisecond (positive
    // toward larger offsets): with paging it settles on the page the velocity points to (the nearest
    // without velocity), else it springs back inside the content. Settling decelerates frame by frame.
    void beginDrag();
    void dragTo(Point offset);
    void dragBy(Point translation);
    void endDrag(Point velocity = {});

    // The scroll view's own pan recogniser, made on first use: its `translation(in:)` follows the finger of
    // a simulated drag (beginDrag ... endDrag) in the asked view's space, and keeps its last value until
    // the next drag begins. It has no targets of its own and takes no window touches.
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

    // The indicators are not modelled; this only counts calls (tests).
    void flashScrollIndicators() {
        requireMainThread("ScrollView::flashScrollIndicators");
        ++flashCount_;
    }
    int flashScrollIndicatorsCount() const { return flashCount_; }

    void setBounds(const Rect& bounds) override;

  protected:
    // Runs after the offset changed, before the delegate hears of it; subclasses (tables, collections)
    // lay out what became visible.
    virtual void contentOffsetDidChange() {}

  private:
    struct Motion {
        Point from;
        Point to;
        double start = 0;
        double duration = 0;
        bool deceleration = false;
        std::uint64_t generation = 0;
        foundation::RunLoop::TimerId timer = 0;
    };

    void startMotion(Point to, bool deceleration);
    void stopMotion();
    void step(std::uint64_t generation);
    void scheduleFrame(std::uint64_t generation);
    void moveOffset(Point offset);
    Point settleTarget(Point offset, Point velocity) const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    std::optional<Motion> motion_;
    std::uint64_t generation_ = 0;
    Point dragStart_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    // The finger of the drag in progress, in the superview's space: where it began.
    Point panStart_;
    void movePan(GestureState state, Point translation);
    bool tracking_ = false;
    bool dragging_ = false;
    int flashCount_ = 0;
};

}  // namespace tarvo::ui
