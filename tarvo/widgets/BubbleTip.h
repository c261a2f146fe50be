#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/foundation/Timer.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/widgets/BubbleTipActionAnimation.h"
#include "tarvo/widgets/BubbleTipDirection.h"
#include "tarvo/widgets/BubbleTipEntranceAnimation.h"
#include "tarvo/widgets/BubbleTipExitAnimation.h"

namespace tarvo {

// A self-drawing tooltip: a rounded bubble with a triangular arrow pointing at a rectangle (`from`)
// inside a container view. `show` lays it out, adds it to the container with an entrance animation and
// then repeats its action animation; `hide`, a tap on it, a tap or swipe in the container, or the
// auto-hide timer take it away again with an exit animation.
//
// Build it with `BubbleTip::create()` (or `ui::make`): it registers itself weakly as gesture and
// notification target. Every accessor and operation is virtual and the class reads its own styling
// through the getters, so a subclass override always takes effect. Main thread only.
class BubbleTip : public ui::View {
  public:
    using Handler = std::function<void(BubbleTip&)>;
    using AnimationCompletion = std::function<void()>;
    // A custom entrance or exit: runs its animation and calls the completion when done.
    using AnimationHandler = std::function<void(AnimationCompletion completion)>;

    // Offsets of the bounce and float action animations, and the pulse factor, when their payload is absent.
    static constexpr double DefaultBounceOffset = 8;
    static constexpr double DefaultFloatOffset = 8;
    static constexpr double DefaultPulseFactor = 1.1;

    explicit BubbleTip(const ui::Rect& frame = {});
    ~BubbleTip() override;
    static std::shared_ptr<BubbleTip> create(const ui::Rect& frame = {}) {
        return ui::make<BubbleTip>(frame);
    }

    // ---- Content and style. Setting `text` requests a layout; setting `from` lays the bubble out at
    // once; the other styles take effect at the next layout or drawing.
    virtual std::optional<std::string> text() const { return text_; }
    virtual void setText(std::optional<std::string> text);
    virtual ui::Font font() const { return font_; }
    virtual void setFont(const ui::Font& font) { font_ = font; }
    virtual ui::Color textColor() const { return textColor_; }
    virtual void setTextColor(const ui::Color& color) { textColor_ = color; }
    virtual ui::TextAlignment textAlignment() const { return textAlignment_; }
    virtual void setTextAlignment(ui::TextAlignment alignment) { textAlignment_ = alignment; }
    virtual ui::Color bubbleColor() const { return bubbleColor_; }
    virtual void setBubbleColor(const ui::Color& color) { bubbleColor_ = color; }
    virtual ui::Color borderColor() const { return borderColor_; }
    virtual void setBorderColor(const ui::Color& color) { borderColor_ = color; }
    virtual double borderWidth() const { return borderWidth_; }
    virtual void setBorderWidth(double width) { borderWidth_ = width; }
    virtual double cornerRadius() const { return cornerRadius_; }
    virtual void setCornerRadius(double radius) { cornerRadius_ = radius; }
    // Drawing replaces the corner radius by half the bubble's height.
    virtual bool isRounded() const { return isRounded_; }
    virtual void setRounded(bool rounded) { isRounded_ = rounded; }
    // Gap between the target and the arrow's tip.
    virtual double offset() const { return offset_; }
    virtual void setOffset(double offset) { offset_ = offset; }
    // Space on every side of the content.
    virtual double padding() const { return padding_; }
    virtual void setPadding(double padding) { padding_ = padding; }
    // Extra space around the content, per side.
    virtual ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    virtual void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    // Width: the base of the triangle; height: its length.
    virtual ui::Size arrowSize() const { return arrowSize_; }
    virtual void setArrowSize(ui::Size size) { arrowSize_ = size; }
    // Distance kept from the container's edges.
    virtual double edgeMargin() const { return edgeMargin_; }
    virtual void setEdgeMargin(double margin) { edgeMargin_ = margin; }
    // Slide of the bubble along the arrow's edge; the layout corrects it and keeps the corrected value.
    virtual double bubbleOffset() const { return bubbleOffset_; }
    virtual void setBubbleOffset(double offset) { bubbleOffset_ = offset; }
    virtual ui::Color maskColor() const { return maskColor_; }
    virtual void setMaskColor(const ui::Color& color) { maskColor_ = color; }
    // Dims the container behind the bubble.
    virtual bool shouldShowMask() const { return shouldShowMask_; }
    virtual void setShouldShowMask(bool show) { shouldShowMask_ = show; }
    // The rectangle pointed at, in the container's coordinates.
    virtual ui::Rect from() const { return from_; }
    virtual void setFrom(const ui::Rect& from);

    // ---- Animation settings (seconds)
    virtual double animationIn() const { return animationIn_; }
    virtual void setAnimationIn(double seconds) { animationIn_ = seconds; }
    virtual double animationOut() const { return animationOut_; }
    virtual void setAnimationOut(double seconds) { animationOut_ = seconds; }
    virtual double delayIn() const { return delayIn_; }
    virtual void setDelayIn(double seconds) { delayIn_ = seconds; }
    virtual double delayOut() const { return delayOut_; }
    virtual void setDelayOut(double seconds) { delayOut_ = seconds; }
    virtual BubbleTipEntranceAnimation entranceAnimation() const { return entranceAnimation_; }
    virtual void setEntranceAnimation(BubbleTipEntranceAnimation animation) {
        entranceAnimation_ = animation;
    }
    virtual BubbleTipExitAnimation exitAnimation() const { return exitAnimation_; }
    virtual void setExitAnimation(BubbleTipExitAnimation animation) { exitAnimation_ = animation; }
    virtual BubbleTipActionAnimation actionAnimation() const { return actionAnimation_; }
    virtual void setActionAnimation(const BubbleTipActionAnimation& animation) {
        actionAnimation_ = animation;
    }
    virtual double actionAnimationIn() const { return actionAnimationIn_; }
    virtual void setActionAnimationIn(double seconds) { actionAnimationIn_ = seconds; }
    virtual double actionAnimationOut() const { return actionAnimationOut_; }
    virtual void setActionAnimationOut(double seconds) { actionAnimationOut_ = seconds; }
    virtual double actionDelayIn() const { return actionDelayIn_; }
    virtual void setActionDelayIn(double seconds) { actionDelayIn_ = seconds; }
    virtual double actionDelayOut() const { return actionDelayOut_; }
    virtual void setActionDelayOut(double seconds) { actionDelayOut_ = seconds; }
    // Whether the action animation starts by itself once the entrance is done.
    virtual bool startActionAnimationOnShow() const { return startActionAnimationOnShow_; }
    virtual void setStartActionAnimationOnShow(bool start) { startActionAnimationOnShow_ = start; }

    // ---- Dismissal
    virtual bool shouldDismissOnTap() const { return shouldDismissOnTap_; }
    virtual void setShouldDismissOnTap(bool dismiss) { shouldDismissOnTap_ = dismiss; }
    virtual bool shouldDismissOnTapOutside() const { return shouldDismissOnTapOutside_; }
    virtual void setShouldDismissOnTapOutside(bool dismiss) { shouldDismissOnTapOutside_ = dismiss; }
    virtual bool shouldDismissOnSwipeOutside() const { return shouldDismissOnSwipeOutside_; }
    virtual void setShouldDismissOnSwipeOutside(bool dismiss) { shouldDismissOnSwipeOutside_ = dismiss; }
    virtual ui::SwipeDirection swipeRemoveGestureDirection() const { return swipeRemoveGestureDirection_; }
    virtual void setSwipeRemoveGestureDirection(ui::SwipeDirection direction);

    // ---- Callbacks, called on the main thread. Held strongly: capture the owner weakly.
    virtual Handler tapHandler() const { return tapHandler_; }
    virtual void setTapHandler(Handler handler) { tapHandler_ = std::move(handler); }
    virtual Handler tapOutsideHandler() const { return tapOutsideHandler_; }
    virtual void setTapOutsideHandler(Handler handler) { tapOutsideHandler_ = std::move(handler); }
    virtual Handler swipeOutsideHandler() const { return swipeOutsideHandler_; }
    virtual void setSwipeOutsideHandler(Handler handler) { swipeOutsideHandler_ = std::move(handler); }
    virtual Handler appearHandler() const { return appearHandler_; }
    virtual void setAppearHandler(Handler handler) { appearHandler_ = std::move(handler); }
    virtual Handler dismissHandler() const { return dismissHandler_; }
    virtual void setDismissHandler(Handler handler) { dismissHandler_ = std::move(handler); }
    virtual AnimationHandler entranceAnimationHandler() const { return entranceAnimationHandler_; }
    virtual void setEntranceAnimationHandler(AnimationHandler handler) {
        entranceAnimationHandler_ = std::move(handler);
    }
    virtual AnimationHandler exitAnimationHandler() const { return exitAnimationHandler_; }
    virtual void setExitAnimationHandler(AnimationHandler handler) {
        exitAnimationHandler_ = std::move(handler);
    }

    // ---- State written by the tooltip itself
    // The arrow's tip in the tooltip's own coordinates.
    virtual ui::Point arrowPosition() const { return arrowPosition_; }
    virtual std::shared_ptr<ui::View> containerView() const { return containerView_.lock(); }
    virtual BubbleTipDirection direction() const { return direction_; }
    // True from a show until its entrance is done, and from a hide until the tooltip is removed.
    virtual bool isAnimating() const { return isAnimating_; }
    virtual std::shared_ptr<ui::View> backgroundMask() const { return backgroundMask_; }
    virtual std::shared_ptr<ui::TapGestureRecognizer> tapGestureRecognizer() const {
        return tapGestureRecognizer_;
    }
    // Whether the tooltip is in a view tree.
    virtual bool isVisible() const { return superview() != nullptr; }

    // ---- Layout
    // Frame and arrow tip for `up` and `down`, and for `left` and `right`; both may correct `bubbleOffset`.
    virtual std::pair<ui::Rect, ui::Point> setupVertically();
    virtual std::pair<ui::Rect, ui::Point> setupHorizontally();
    // Places the bubble, its arrow, its content and its mask, and makes its recognisers.
    virtual void setup();

    // ---- Presentation. Showing while shown or animating starts over; without a duration the tooltip
    // stays until dismissed.
    virtual void show(const std::string& text, BubbleTipDirection direction, double maxWidth,
                      const std::shared_ptr<ui::View>& in, const ui::Rect& from,
                      std::optional<double> duration = std::nullopt);
    virtual void show(const ui::AttributedString& attributedText, BubbleTipDirection direction,
                      double maxWidth, const std::shared_ptr<ui::View>& in, const ui::Rect& from,
                      std::optional<double> duration = std::nullopt);
    // The bubble wraps `customView` at its current size.
    virtual void show(const std::shared_ptr<ui::View>& customView, BubbleTipDirection direction,
                      const std::shared_ptr<ui::View>& in, const ui::Rect& from,
                      std::optional<double> duration = std::nullopt);
    // New content, laid out again with a short animation; the action animation starts over.
    virtual void update(const std::string& text);
    virtual void update(const ui::AttributedString& attributedText);
    virtual void update(const std::shared_ptr<ui::View>& customView);
    // Ignored while animating unless forced.
    virtual void hide(bool forced = false);
    virtual void startActionAnimation();
    virtual void stopActionAnimation(std::function<void()> completion = {});

    // Add the tooltip (and its mask) to the container and animate it in; take it out of view.
    void performEntranceAnimation(AnimationCompletion completion);
    void performExitAnimation(AnimationCompletion completion);

    // ---- Targets of the recognisers and application-state notifications
    void handleTap(ui::GestureRecognizer& recognizer);
    void handleTapOutside(ui::GestureRecognizer& recognizer);
    void handleSwipeOutside(ui::GestureRecognizer& recognizer);
    void handleApplicationActive();
    void handleApplicationResignActive();

    // ---- Drawing
    // The bubble's outline inside `rect` (the view's bounds); `frame` only sizes the arrowless bubble.
    static ui::BezierPath pathWith(const ui::Rect& rect, const ui::Rect& frame, BubbleTipDirection direction,
                                   ui::Size arrowSize, ui::Point arrowPosition, double borderWidth = 0,
                                   double radius = 0);
    void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;

  protected:
    virtual void performActionAnimation();
    virtual void bounceAnimation(double offset);
    virtual void floatAnimation(double offset);
    virtual void pulseAnimation(double factor);
    void dismissActionAnimation(std::function<void()> completion);

    // The content rectangle inside the bubble: measured text (or the view's size) wrapped at `maxWidth`,
    // placed after the padding and insets, grown to whole points.
    ui::Rect textBounds(const std::optional<std::string>& text,
                        const std::optional<ui::AttributedString>& attributedText,
                        const std::shared_ptr<ui::View>& view, const ui::Font& font, double padding,
                        const ui::EdgeInsets& edges, double maxWidth) const;
    // `rect` pulled inside the container's frame, `edgeMargin` from its edges.
    ui::Rect rectContained(const ui::Rect& rect) const;

    // State the presentation keeps.
    std::optional<ui::AttributedString> attributedText_;
    ui::ParagraphStyle paragraphStyle_;
    std::shared_ptr<ui::TapGestureRecognizer> tapRemoveGestureRecognizer_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeGestureRecognizer_;
    std::shared_ptr<foundation::Timer> dismissTimer_;
    ui::Rect textBounds_;
    double maxWidth_ = 0;
    std::shared_ptr<ui::View> customView_;
    std::optional<bool> isApplicationInBackground_;
    std::shared_ptr<ui::Label> label_;
    bool shouldBounce_ = false;

  private:
    // The styling and target every placement reads, through the getters.
    struct Styling {
        BubbleTipDirection direction;
        double padding;
        ui::EdgeInsets edgeInsets;
        ui::Size arrowSize;
        double borderWidth;
        double edgeMargin;
        ui::Rect from;
    };
    Styling styling() const;

    std::weak_ptr<BubbleTip> weakSelf();
    // Show steps shared by the three variants: before the content, and from the placement on (with the
    // custom view, none for text, taking the place of the one shown so far).
    void beginPresentation();
    void present(BubbleTipDirection direction, const std::shared_ptr<ui::View>& in, double maxWidth,
                 const std::shared_ptr<ui::View>& customView, const ui::Rect& from,
                 std::optional<double> duration);
    // Takes the custom view shown so far out and puts `view` (if any) in its place.
    void replaceCustomView(const std::shared_ptr<ui::View>& view);
    void didShow(std::optional<double> duration);
    void didHide();
    void refreshBubble();
    void refreshLabel();
    void addToContainer();
    void entranceScale(AnimationCompletion completion);
    void entranceTransition(AnimationCompletion completion);
    void entranceFadeIn(AnimationCompletion completion);
    void entranceSpring(AnimationCompletion completion);
    void exitScale(AnimationCompletion completion);
    void exitFadeOut(AnimationCompletion completion);
    // The plain exit animation to the state `change` makes, with the mask faded out.
    void exitTo(std::function<void(BubbleTip&)> change, AnimationCompletion completion);
    // Animation blocks that act only while the tooltip lives: an entrance's or exit's end state, with
    // the mask's alpha; an action animation's transform.
    std::function<void()> endState(std::function<void(BubbleTip&)> change, double maskAlpha);
    std::function<void()> transformTo(const ui::AffineTransform& transform);
    // A completion that runs `step` only while the tooltip lives and no later show or hide has begun.
    AnimationCompletion inThisCycle(std::function<void(BubbleTip&)> step);

    std::optional<std::string> text_;
    ui::Font font_ = ui::Font::systemFont(ui::Font::systemFontSize);
    ui::Color textColor_ = ui::Color::whiteColor();
    ui::TextAlignment textAlignment_ = ui::TextAlignment::center;
    ui::Color bubbleColor_ = ui::Color::redColor();
    ui::Color borderColor_ = ui::Color::clearColor();
    double borderWidth_ = 0;
    double cornerRadius_ = 4;
    bool isRounded_ = false;
    double offset_ = 0;
    double padding_ = 6;
    ui::EdgeInsets edgeInsets_;
    ui::Size arrowSize_{8, 8};
    double animationIn_ = 0.4;
    double animationOut_ = 0.2;
    double delayIn_ = 0;
    double delayOut_ = 0;
    BubbleTipEntranceAnimation entranceAnimation_ = BubbleTipEntranceAnimation::scale;
    BubbleTipExitAnimation exitAnimation_ = BubbleTipExitAnimation::scale;
    BubbleTipActionAnimation actionAnimation_;
    double actionAnimationIn_ = 1.2;
    double actionAnimationOut_ = 1.0;
    double actionDelayIn_ = 0;
    double actionDelayOut_ = 0;
    double edgeMargin_ = 0;
    double bubbleOffset_ = 0;
    ui::Color maskColor_ = ui::Color::rgba(0, 0, 0, 0.6);
    bool shouldShowMask_ = false;
    ui::Rect from_;
    bool shouldDismissOnTap_ = true;
    bool shouldDismissOnTapOutside_ = true;
    bool shouldDismissOnSwipeOutside_ = false;
    bool startActionAnimationOnShow_ = true;
    ui::SwipeDirection swipeRemoveGestureDirection_ = ui::SwipeDirection::right;
    Handler tapHandler_;
    Handler tapOutsideHandler_;
    Handler swipeOutsideHandler_;
    Handler appearHandler_;
    Handler dismissHandler_;
    AnimationHandler entranceAnimationHandler_;
    AnimationHandler exitAnimationHandler_;
    ui::Point arrowPosition_;
    std::weak_ptr<ui::View> containerView_;
    BubbleTipDirection direction_ = BubbleTipDirection::none;
    bool isAnimating_ = false;
    std::shared_ptr<ui::View> backgroundMask_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGestureRecognizer_;

    // Bumped by every show and every accepted hide: completions of an older cycle then do nothing.
    std::uint64_t cycle_ = 0;
    std::vector<foundation::NotificationCenter::Token> observerTokens_;
};

}  // namespace tarvo
