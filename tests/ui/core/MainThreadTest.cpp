/*
 * Proves that changing views, layers, controls, transactions or animations away from the main
 * thread stops the process, where the library checks for it. Each row of one big table names a
 * call and holds the code that makes it; a parameterised death test builds a parent and child on
 * the main thread, runs the row on a second thread and looks for the call's name in the message.
 * Smaller tests cover the other sides: a library without checks lets the work through, and the
 * main thread may change the tree. Constants worked out from the build's macros say whether checks
 * are expected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/CollectionView.h"
#include "tarvo/platform/ui/CollectionViewFlowLayout.h"
#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationBar.h"
#include "tarvo/platform/ui/NavigationItem.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/SegmentedControl.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/TableViewCell.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/TextView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {
namespace {

// An animation or a shadow path on a layer cannot be changed through the layer, so no check is needed
// there.
static_assert(std::is_const_v<std::remove_reference_t<decltype(*std::declval<Layer&>().animation(""))>>);
// declval produces a Layer only for the type system; nothing runs. Both asserts dereference what
// the getter returns and demand a const object, so a getter changed to hand out a mutable path or
// animation breaks the build here, and the table below would then need rows for it.
static_assert(std::is_const_v<std::remove_reference_t<decltype(*std::declval<Layer&>().shadowPath())>>);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Some compilers announce a sanitizer through these predefined macros. Exactly one of the four
// definitions of this constant survives preprocessing, so each branch must keep the same name and
// type.
constexpr bool sanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The test sits in its own nested #if because a compiler without __has_feature could not parse the
// call, even behind a defined() on the same line. Only the address and thread sanitizers count
// here.
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif
#else
constexpr bool sanitizerBuild = false;
#endif
#ifdef NDEBUG
// NDEBUG is the standard switch that also removes assert, and here it stands for a release build.
// A sanitizer build may define it too, so the two constants are kept apart.
constexpr bool debugBuild = false;
#else
constexpr bool debugBuild = true;
#endif

// Left to the build (AUTO), the library checks in debug and sanitizer builds, ThreadSanitizer's
// included, and not in release builds; this test program is built the same way.
TEST(MainThread, DebugAndSanitizerBuildsCheckAndReleaseBuildsDoNot) {
#ifndef TARVO_UI_THREAD_CHECKS_AUTO
    GTEST_SKIP() << "the build set TARVO_UI_THREAD_CHECKS itself";
#endif
    // Of the four combinations only a release build without a sanitizer expects false; a release
    // build under ThreadSanitizer expects true. The comparison relies on library and tests being
    // compiled with the same settings, since the constants describe this program and the function
    // describes the library.
    EXPECT_EQ(mainThreadChecksEnabled(), debugBuild || sanitizerBuild);
}

TEST(MainThreadDeathTest, ChangingTheViewTreeOffTheMainThreadStopsWhereTheLibraryChecks) {
    // Without checks the statement would run to its end, the child process would survive and the
    // death test would fail. ABuildWithoutTheChecksLetsTheWorkThrough covers such a library.
    if (!mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library does not check";
    // In this style the child process starts the test program afresh and runs only this test up to
    // the statement, instead of continuing from a bare fork. Forking a process that already has
    // threads can leave locks held for good in the child. googletest restores the flag after the
    // test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process and the parent judges the result: the child has to end
    // abnormally and its error output has to contain the text. The order inside matters. The
    // thread is adopted as main first, so that building the two views is allowed; the change then
    // runs on a new thread. The join waits for that thread to hit the check; destroying a
    // std::thread that is still joinable would itself terminate the process, without the expected
    // message.
    EXPECT_DEATH(
        {
            foundation::RunLoop::main().adoptCurrentThread();
            auto parent = make<View>();
            auto child = make<View>();
            std::thread([&] { parent->addSubview(child); }).join();
        },
        "UI work off the main thread: View::addSubview");
}

// One call to be checked. The row says how to make the child and what to do with it, while the
// test decides on which thread each part runs; both are therefore kept as functions instead of
// being carried out while the table is built.
struct CheckedCall {
    // Serves twice: it is the text expected after the message's prefix, so it must be spelled as
    // the library reports it, and it becomes part of the test's name, for which it must contain
    // `::`. The text is used as a regular expression, so it should hold no characters that are
    // special in one.
    const char* name;
    // Runs on the second thread, with the child already in the parent. Arguments may be null,
    // empty or out of range, such as removing segment 0 of a control that was given no segments,
    // because the check has to report before they are used; a crash for another reason would lack
    // the expected text.
    std::function<void(View& parent, const std::shared_ptr<View>& child)> change;
    // The child, made on the main thread; a plain view unless the row is about a subclass.
    std::function<std::shared_ptr<View>()> makeChild = [] { return make<View>(); };
};

// A row about a subclass: its child is a `V` (made by `makeV` when it needs arguments).
template <class V>
CheckedCall on(
    const char* name, std::function<void(V&)> change,
    std::function<std::shared_ptr<V>()> makeV = [] { return make<V>(); }) {
    // Wraps the typed change so that it fits the untyped row. The parent is ignored, and the cast
    // down holds because the child of this row comes from makeV, which returns a V. V has to be
    // written out at each use, since it cannot be deduced from a lambda passed as a std::function.
    // Both functions are captured by value because the row outlives this call; the second lambda
    // only widens the pointer to View.
    return {name, [change](View&, const std::shared_ptr<View>& child) { change(static_cast<V&>(*child)); },
            [makeV]() -> std::shared_ptr<View> { return makeV(); }};
}

// The view is created with a frame and a layout, so the default make<V>() in `on` does not fit.
// Each call makes a new layout too, so no two rows share one.
std::shared_ptr<CollectionView> makeCollectionView() {
    return make<CollectionView>(Rect{0, 0, 10, 10}, CollectionViewFlowLayout::create());
}
// Goes through Window::create instead of make. The 10 by 10 size contains the points the rows use,
// such as the tap at (1, 1); the test then adds this window to a plain parent like any other
// child.
std::shared_ptr<Window> makeWindow() {
    return Window::create({0, 0, 10, 10});
}

// All that the addTarget row needs: an object held by shared_ptr and a member function to name.
// `fire` is empty since the process is expected to stop before any action could be sent.
struct ActionTarget {
    void fire() {}
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckedCall. Without it a parameter would be printed as raw bytes in failures and test listings.
void PrintTo(const CheckedCall& call, std::ostream* out) {
    *out << call.name;
}

// What MainThread.h lists as checked, one row each; every row is a test of its own, so the table
// runs in parallel.
const std::vector<CheckedCall> checkedCalls = {
    // The tree.
    {"View::addSubview", [](View& parent, const auto& child) { parent.addSubview(child); }},
    {"View::insertSubview", [](View& parent, const auto& child) { parent.insertSubview(child, 0); }},
    {"View::insertSubview",
     [](View& parent, const auto& child) { parent.insertSubview(child, child, true); }},
    {"View::removeFromSuperview", [](View&, const auto& child) { child->removeFromSuperview(); }},
    {"View::bringSubviewToFront", [](View& parent, const auto& child) { parent.bringSubviewToFront(child); }},
    {"View::sendSubviewToBack", [](View& parent, const auto& child) { parent.sendSubviewToBack(child); }},
    {"View::exchangeSubview", [](View& parent, const auto&) { parent.exchangeSubview(0, 0); }},
    // Geometry.
    {"View::setFrame",
     [](View&, const auto& child) {
         // Origin (1, 1) and size 2 by 2, so the call would both move and resize the child. The
         // row wants the report from the call itself, not from a layout that may follow later.
         child->setFrame({1, 1, 2, 2});
     }},
    {"View::setBounds",
     [](View&, const auto& child) {
         child->setBounds({0, 0, 2, 2});
     }},
    {"View::setCenter",
     [](View&, const auto& child) {
         // A pure move. It causes no layout, so a check placed in the layout code alone would miss
         // it.
         child->setCenter({1, 1});
     }},
    {"View::setTransform",
     [](View&, const auto& child) { child->setTransform(AffineTransform::makeScale(2, 2)); }},
    // What is drawn.
    {"View::setHidden", [](View&, const auto& child) { child->setHidden(true); }},
    {"View::setAlpha", [](View&, const auto& child) { child->setAlpha(0.5); }},
    {"View::setBackgroundColor",
     [](View&, const auto& child) { child->setBackgroundColor(Color::redColor()); }},
    {"View::setTintColor", [](View&, const auto& child) { child->setTintColor(Color::redColor()); }},
    {"View::setContentMode", [](View&, const auto& child) { child->setContentMode(ContentMode::center); }},
    {"View::setClipsToBounds", [](View&, const auto& child) { child->setClipsToBounds(true); }},
    {"View::setOpaque", [](View&, const auto& child) { child->setOpaque(false); }},
    {"View::setNeedsDisplay", [](View&, const auto& child) { child->setNeedsDisplay(); }},
    // Layout and constraints.
    {"View::setNeedsLayout", [](View&, const auto& child) { child->setNeedsLayout(); }},
    {"View::layoutIfNeeded", [](View&, const auto& child) { child->layoutIfNeeded(); }},
    {"View::sizeToFit", [](View&, const auto& child) { child->sizeToFit(); }},
    {"View::setAutoresizingMask",
     [](View&, const auto& child) { child->setAutoresizingMask(AutoresizingMask::flexibleWidth); }},
    {"View::setAutoresizesSubviews", [](View&, const auto& child) { child->setAutoresizesSubviews(false); }},
    {"View::invalidateIntrinsicContentSize",
     [](View&, const auto& child) { child->invalidateIntrinsicContentSize(); }},
    {"View::setNeedsUpdateConstraints", [](View&, const auto& child) { child->setNeedsUpdateConstraints(); }},
    {"View::updateConstraintsIfNeeded", [](View&, const auto& child) { child->updateConstraintsIfNeeded(); }},
    {"View::setTranslatesAutoresizingMaskIntoConstraints",
     [](View&, const auto& child) { child->setTranslatesAutoresizingMaskIntoConstraints(false); }},
    {"View::addConstraint", [](View&, const auto& child) { child->addConstraint(nullptr); }},
    {"View::removeConstraint", [](View&, const auto& child) { child->removeConstraint(nullptr); }},
    // Gestures, the first responder, tag and interaction.
    {"View::addGestureRecognizer", [](View&, const auto& child) { child->addGestureRecognizer(nullptr); }},
    {"View::removeGestureRecognizer",
     [](View&, const auto& child) { child->removeGestureRecognizer(nullptr); }},
    {"View::becomeFirstResponder", [](View&, const auto& child) { child->becomeFirstResponder(); }},
    {"View::resignFirstResponder", [](View&, const auto& child) { child->resignFirstResponder(); }},
    {"View::endEditing", [](View&, const auto& child) { child->endEditing(true); }},
    {"View::setTag", [](View&, const auto& child) { child->setTag(7); }},
    {"View::setUserInteractionEnabled",
     [](View&, const auto& child) { child->setUserInteractionEnabled(false); }},
    {"View::setAccessibilityIdentifier",
     [](View&, const auto& child) { child->setAccessibilityIdentifier("x"); }},
    {"View::setAccessibilityLabel", [](View&, const auto& child) { child->setAccessibilityLabel("x"); }},
    {"View::setIsAccessibilityElement",
     [](View&, const auto& child) { child->setIsAccessibilityElement(true); }},
    {"View::addFrameObserver",
     [](View&, const auto& child) { child->addFrameObserver(child, [](Rect, Rect) {}); }},
    {"View::removeFrameObserver", [](View&, const auto& child) { child->removeFrameObserver(1); }},
    {"View::setOwningViewController", [](View&, const auto& child) { child->setOwningViewController({}); }},
    // The layout cycle and the process-wide hooks it runs.
    {"View::runLayoutCycle", [](View& parent, const auto&) { View::runLayoutCycle(parent); }},
    {"View::takePendingLayoutWork", [](View&, const auto&) { View::takePendingLayoutWork(); }},
    {"View::setConstraintSolver", [](View&, const auto&) { View::setConstraintSolver(nullptr); }},
    {"View::setDisplayHandler", [](View&, const auto&) { View::setDisplayHandler(nullptr); }},
    // View animations and the process-wide state they share with transactions and the recorder.
    {"View::animate", [](View&, const auto&) { View::animate(0.1, [] {}); }},
    {"View::animate", [](View&, const auto&) { View::animate(0.1, 0, AnimationOptions::none, [] {}); }},
    {"View::animate", [](View&, const auto&) { View::animate(0.1, 0, 1, 0, AnimationOptions::none, [] {}); }},
    {"View::transition",
     [](View&, const auto& child) { View::transition(child, 0.1, AnimationOptions::none, [] {}); }},
    {"View::performWithoutAnimation", [](View&, const auto&) { View::performWithoutAnimation([] {}); }},
    {"Transaction::begin", [](View&, const auto&) { Transaction::begin(); }},
    {"Transaction::commit", [](View&, const auto&) { Transaction::commit(); }},
    {"Transaction::setAnimationDuration", [](View&, const auto&) { Transaction::setAnimationDuration(1); }},
    {"Transaction::setDisableActions", [](View&, const auto&) { Transaction::setDisableActions(true); }},
    {"Animation::setRecording", [](View&, const auto&) { Animation::setRecording(true); }},
    {"Animation::clearRecorded", [](View&, const auto&) { Animation::clearRecorded(); }},
    // The layer a view hands out: the same state, reached around the view's own setters.
    {"Layer::setBounds", [](View&, const auto& child) { child->layer().setBounds({0, 0, 2, 2}); }},
    {"Layer::setPosition", [](View&, const auto& child) { child->layer().setPosition({1, 1}); }},
    {"Layer::setAnchorPoint", [](View&, const auto& child) { child->layer().setAnchorPoint({0, 0}); }},
    {"Layer::setZPosition", [](View&, const auto& child) { child->layer().setZPosition(1); }},
    {"Layer::setTransform",
     [](View&, const auto& child) { child->layer().setTransform(AffineTransform::makeScale(2, 2)); }},
    {"Layer::setFrame", [](View&, const auto& child) { child->layer().setFrame({1, 1, 2, 2}); }},
    {"Layer::setOpacity", [](View&, const auto& child) { child->layer().setOpacity(0.5); }},
    {"Layer::setHidden", [](View&, const auto& child) { child->layer().setHidden(true); }},
    {"Layer::setBackgroundColor",
     [](View&, const auto& child) { child->layer().setBackgroundColor(Color::redColor()); }},
    {"Layer::setHasImplicitActions",
     [](View&, const auto& child) { child->layer().setHasImplicitActions(true); }},
    {"Layer::setCornerRadius", [](View&, const auto& child) { child->layer().setCornerRadius(4); }},
    {"Layer::setMasksToBounds", [](View&, const auto& child) { child->layer().setMasksToBounds(true); }},
    {"Layer::setBorderWidth", [](View&, const auto& child) { child->layer().setBorderWidth(1); }},
    {"Layer::setBorderColor",
     [](View&, const auto& child) { child->layer().setBorderColor(Color::redColor()); }},
    {"Layer::setShadowColor",
     [](View&, const auto& child) { child->layer().setShadowColor(Color::redColor()); }},
    {"Layer::setShadowOpacity", [](View&, const auto& child) { child->layer().setShadowOpacity(0.5); }},
    {"Layer::setShadowOffset", [](View&, const auto& child) { child->layer().setShadowOffset({1, 1}); }},
    {"Layer::setShadowRadius", [](View&, const auto& child) { child->layer().setShadowRadius(1); }},
    {"Layer::setShadowPath", [](View&, const auto& child) { child->layer().setShadowPath(nullptr); }},
    {"Layer::addAnimation",
     [](View&, const auto& child) { child->layer().addAnimation(BasicAnimation::create("contents"), "k"); }},
    {"Layer::removeAnimation", [](View&, const auto& child) { child->layer().removeAnimation("k"); }},
    {"Layer::removeAllAnimations", [](View&, const auto& child) { child->layer().removeAllAnimations(); }},
    // Control: targets and actions, and its state.
    on<Control>("Control::addTarget",
                [](Control& c) {
                    c.addTarget(std::make_shared<ActionTarget>(), &ActionTarget::fire,
                                ControlEvent::touchDown);
                }),
    on<Control>("Control::addAction",
                [](Control& c) { c.addAction([](Control&) {}, ControlEvent::touchDown); }),
    on<Control>("Control::removeTarget", [](Control& c) { c.removeTarget(nullptr); }),
    on<Control>("Control::sendActions", [](Control& c) { c.sendActions(ControlEvent::touchDown); }),
    on<Control>("Control::setEnabled", [](Control& c) { c.setEnabled(false); }),
    on<Control>("Control::setSelected", [](Control& c) { c.setSelected(true); }),
    on<Control>("Control::setHighlighted", [](Control& c) { c.setHighlighted(true); }),
    on<Control>("Control::setContentHorizontalAlignment",
                [](Control& c) { c.setContentHorizontalAlignment(ContentHorizontalAlignment::left); }),
    on<Control>("Control::setContentVerticalAlignment",
                [](Control& c) { c.setContentVerticalAlignment(ContentVerticalAlignment::top); }),
    // ScrollView: the offset, the content, the delegate and the simulated drag.
    on<ScrollView>("ScrollView::setBounds",
                   [](ScrollView& s) {
                       // Expects the name with ScrollView: a message that reads View::setBounds
                       // would fail the row. If the scroll view passes the call on to View, its
                       // own check therefore has to come before that.
                       s.setBounds({0, 0, 2, 2});
                   }),
    on<ScrollView>("ScrollView::setContentOffset",
                   [](ScrollView& s) {
                       s.setContentOffset({1, 1});
                   }),
    on<ScrollView>("ScrollView::setContentOffset",
                   [](ScrollView& s) {
                       // Nothing pumps the run loop after the call, so the report has to come from
                       // the call itself and not from scrolling work put off until a later turn.
                       s.setContentOffset({1, 1}, true);
                   }),
    on<ScrollView>("ScrollView::scrollRectToVisible",
                   [](ScrollView& s) {
                       s.scrollRectToVisible({0, 0, 1, 1}, false);
                   }),
    on<ScrollView>("ScrollView::setContentSize",
                   [](ScrollView& s) {
                       s.setContentSize({10, 10});
                   }),
    on<ScrollView>("ScrollView::setContentInset",
                   [](ScrollView& s) {
                       s.setContentInset({1, 1, 1, 1});
                   }),
    on<ScrollView>("ScrollView::setDelegate", [](ScrollView& s) { s.setDelegate({}); }),
    on<ScrollView>("ScrollView::beginDrag", [](ScrollView& s) { s.beginDrag(); }),
    on<ScrollView>("ScrollView::dragTo",
                   [](ScrollView& s) {
                       // No drag has begun in this process: each row runs in one of its own, so
                       // the beginDrag row has no effect here. The check has to fire before a
                       // missing drag can end the call early.
                       s.dragTo({1, 1});
                   }),
    on<ScrollView>("ScrollView::dragBy",
                   [](ScrollView& s) {
                       s.dragBy({1, 1});
                   }),
    on<ScrollView>("ScrollView::endDrag", [](ScrollView& s) { s.endDrag(); }),
    on<ScrollView>("ScrollView::panGestureRecognizer", [](ScrollView& s) { s.panGestureRecognizer(); }),
    on<ScrollView>("ScrollView::flashScrollIndicators", [](ScrollView& s) { s.flashScrollIndicators(); }),
    // TextField: what it shows, the delegate, the selection and the simulated editing.
    on<TextField>("TextField::setText", [](TextField& f) { f.setText("x"); }),
    on<TextField>("TextField::setPlaceholder", [](TextField& f) { f.setPlaceholder("x"); }),
    on<TextField>("TextField::setFont", [](TextField& f) { f.setFont(Font::systemFont(9)); }),
    on<TextField>("TextField::setTextColor", [](TextField& f) { f.setTextColor(Color::redColor()); }),
    on<TextField>("TextField::setTextAlignment",
                  [](TextField& f) { f.setTextAlignment(TextAlignment::right); }),
    on<TextField>("TextField::setBorderStyle", [](TextField& f) { f.setBorderStyle(TextBorderStyle::line); }),
    on<TextField>("TextField::setSecureTextEntry", [](TextField& f) { f.setSecureTextEntry(true); }),
    on<TextField>("TextField::setRightView", [](TextField& f) { f.setRightView(nullptr); }),
    on<TextField>("TextField::setRightViewMode",
                  [](TextField& f) { f.setRightViewMode(TextFieldViewMode::always); }),
    on<TextField>("TextField::setDelegate", [](TextField& f) { f.setDelegate({}); }),
    on<TextField>("TextField::setSelectedRange",
                  [](TextField& f) {
                      // No text has been set on this field, and {0, 0} is an empty range at the
                      // start whether it is read as start and length or as start and end.
                      f.setSelectedRange({0, 0});
                  }),
    on<TextField>("TextField::replace",
                  [](TextField& f) {
                      f.replace({0, 0}, "x");
                  }),
    on<TextField>("TextField::type", [](TextField& f) { f.type("x"); }),
    on<TextField>("TextField::paste", [](TextField& f) { f.paste("x"); }),
    on<TextField>("TextField::deleteBackward", [](TextField& f) { f.deleteBackward(); }),
    on<TextField>("TextField::pressReturn", [](TextField& f) { f.pressReturn(); }),
    on<TextField>("TextField::becomeFirstResponder", [](TextField& f) { f.becomeFirstResponder(); }),
    on<TextField>("TextField::resignFirstResponder", [](TextField& f) { f.resignFirstResponder(); }),
    // Label.
    on<Label>("Label::setText", [](Label& l) { l.setText("x"); }),
    on<Label>("Label::setAttributedText", [](Label& l) { l.setAttributedText(std::nullopt); }),
    on<Label>("Label::setFont", [](Label& l) { l.setFont(Font::systemFont(9)); }),
    on<Label>("Label::setTextColor", [](Label& l) { l.setTextColor(Color::redColor()); }),
    on<Label>("Label::setTextAlignment", [](Label& l) { l.setTextAlignment(TextAlignment::right); }),
    on<Label>("Label::setLineBreakMode", [](Label& l) { l.setLineBreakMode(LineBreakMode::byClipping); }),
    on<Label>("Label::setNumberOfLines", [](Label& l) { l.setNumberOfLines(2); }),
    on<Label>("Label::setPreferredMaxLayoutWidth", [](Label& l) { l.setPreferredMaxLayoutWidth(5); }),
    on<Label>("Label::setEnabled", [](Label& l) { l.setEnabled(false); }),
    // Button.
    on<Button>("Button::setTitle", [](Button& b) { b.setTitle("x"); }),
    on<Button>("Button::setTitleColor", [](Button& b) { b.setTitleColor(Color::redColor()); }),
    on<Button>("Button::setImage", [](Button& b) { b.setImage(nullptr); }),
    on<Button>("Button::setContentEdgeInsets",
               [](Button& b) {
                   // This row and the two below pass the same insets, so only the name and the
                   // setter tell them apart. Change both when copying such a row; left alone
                   // together, they would still match and just test the old setter again.
                   b.setContentEdgeInsets({1, 1, 1, 1});
               }),
    on<Button>("Button::setTitleEdgeInsets",
               [](Button& b) {
                   b.setTitleEdgeInsets({1, 1, 1, 1});
               }),
    on<Button>("Button::setImageEdgeInsets",
               [](Button& b) {
                   b.setImageEdgeInsets({1, 1, 1, 1});
               }),
    // ImageView.
    on<ImageView>("ImageView::setImage", [](ImageView& v) { v.setImage(nullptr); }),
    on<ImageView>("ImageView::setHighlightedImage", [](ImageView& v) { v.setHighlightedImage(nullptr); }),
    on<ImageView>("ImageView::setHighlighted", [](ImageView& v) { v.setHighlighted(true); }),
    // ActivityIndicator.
    on<ActivityIndicator>("ActivityIndicator::setStyle",
                          [](ActivityIndicator& a) { a.setStyle(ActivityIndicatorStyle::large); }),
    on<ActivityIndicator>("ActivityIndicator::setColor",
                          [](ActivityIndicator& a) { a.setColor(std::nullopt); }),
    on<ActivityIndicator>("ActivityIndicator::startAnimating",
                          [](ActivityIndicator& a) { a.startAnimating(); }),
    on<ActivityIndicator>("ActivityIndicator::stopAnimating",
                          [](ActivityIndicator& a) { a.stopAnimating(); }),
    on<ActivityIndicator>("ActivityIndicator::setHidesWhenStopped",
                          [](ActivityIndicator& a) { a.setHidesWhenStopped(false); }),
    // SegmentedControl.
    on<SegmentedControl>("SegmentedControl::insertSegment",
                         [](SegmentedControl& c) { c.insertSegment(std::optional<std::string>("x"), 0); }),
    on<SegmentedControl>("SegmentedControl::insertSegment",
                         [](SegmentedControl& c) { c.insertSegment(std::shared_ptr<Image>(), 0); }),
    on<SegmentedControl>("SegmentedControl::removeSegment", [](SegmentedControl& c) { c.removeSegment(0); }),
    on<SegmentedControl>("SegmentedControl::removeAllSegments",
                         [](SegmentedControl& c) { c.removeAllSegments(); }),
    on<SegmentedControl>("SegmentedControl::setTitle", [](SegmentedControl& c) { c.setTitle("x", 0); }),
    on<SegmentedControl>("SegmentedControl::setImage", [](SegmentedControl& c) { c.setImage(nullptr, 0); }),
    on<SegmentedControl>("SegmentedControl::setEnabled", [](SegmentedControl& c) { c.setEnabled(false, 0); }),
    on<SegmentedControl>("SegmentedControl::setSelectedSegmentIndex",
                         [](SegmentedControl& c) { c.setSelectedSegmentIndex(0); }),
    // TableView.
    on<TableView>("TableView::setDataSource", [](TableView& t) { t.setDataSource({}); }),
    on<TableView>("TableView::setDelegate", [](TableView& t) { t.setDelegate({}); }),
    on<TableView>("TableView::setRowHeight", [](TableView& t) { t.setRowHeight(10); }),
    on<TableView>("TableView::setSeparatorStyle",
                  [](TableView& t) { t.setSeparatorStyle(TableViewCellSeparatorStyle::none); }),
    on<TableView>("TableView::setSeparatorColor", [](TableView& t) { t.setSeparatorColor(std::nullopt); }),
    on<TableView>("TableView::setSectionHeaderHeight", [](TableView& t) { t.setSectionHeaderHeight(1); }),
    on<TableView>("TableView::setSectionFooterHeight", [](TableView& t) { t.setSectionFooterHeight(1); }),
    on<TableView>("TableView::setBackgroundView", [](TableView& t) { t.setBackgroundView(nullptr); }),
    on<TableView>("TableView::registerCell", [](TableView& t) { t.registerCell({}, "c"); }),
    on<TableView>("TableView::registerNib", [](TableView& t) { t.registerNib(nullptr, "c"); }),
    on<TableView>("TableView::dequeueReusableCell", [](TableView& t) { t.dequeueReusableCell("c"); }),
    on<TableView>("TableView::dequeueReusableCell",
                  [](TableView& t) { t.dequeueReusableCell("c", IndexPath::forRow(0)); }),
    on<TableView>("TableView::reloadData", [](TableView& t) { t.reloadData(); }),
    on<TableView>("TableView::selectRow",
                  [](TableView& t) { t.selectRow(std::nullopt, false, TableViewScrollPosition::none); }),
    on<TableView>("TableView::deselectRow", [](TableView& t) { t.deselectRow(IndexPath::forRow(0), false); }),
    on<TableView>(
        "TableView::scrollToRow",
        [](TableView& t) { t.scrollToRow(IndexPath::forRow(0), TableViewScrollPosition::none, false); }),
    on<TableView>("TableView::tapRow", [](TableView& t) { t.tapRow(IndexPath::forRow(0)); }),
    on<TableView>("TableView::setBounds",
                  [](TableView& t) {
                      // TableView has a row besides those of View and ScrollView because the text
                      // has to name TableView; a message from either of the other setBounds rows
                      // would not match.
                      t.setBounds({0, 0, 2, 2});
                  }),
    // CollectionView.
    on<CollectionView>(
        "CollectionView::setCollectionViewLayout",
        [](CollectionView& c) { c.setCollectionViewLayout(CollectionViewFlowLayout::create()); },
        makeCollectionView),
    on<CollectionView>(
        "CollectionView::setDataSource", [](CollectionView& c) { c.setDataSource({}); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::setDelegate", [](CollectionView& c) { c.setDelegate({}); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::registerCell", [](CollectionView& c) { c.registerCell({}, "c"); },
        makeCollectionView),
    on<CollectionView>(
        "CollectionView::registerNib", [](CollectionView& c) { c.registerNib(nullptr, "c"); },
        makeCollectionView),
    on<CollectionView>(
        "CollectionView::dequeueReusableCell",
        [](CollectionView& c) { c.dequeueReusableCell("c", IndexPath::forItem(0)); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::reloadData", [](CollectionView& c) { c.reloadData(); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::reloadItems", [](CollectionView& c) { c.reloadItems({}); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::selectItem",
        [](CollectionView& c) { c.selectItem(std::nullopt, false, CollectionViewScrollPosition::none); },
        makeCollectionView),
    on<CollectionView>(
        "CollectionView::deselectItem",
        [](CollectionView& c) { c.deselectItem(IndexPath::forItem(0), false); }, makeCollectionView),
    on<CollectionView>(
        "CollectionView::scrollToItem",
        [](CollectionView&
               c) { c.scrollToItem(IndexPath::forItem(0), CollectionViewScrollPosition::none, false); },
        makeCollectionView),
    on<CollectionView>(
        "CollectionView::tapItem", [](CollectionView& c) { c.tapItem(IndexPath::forItem(0)); },
        makeCollectionView),
    // NavigationBar.
    on<NavigationBar>("NavigationBar::setItems", [](NavigationBar& b) { b.setItems({}); }),
    on<NavigationBar>("NavigationBar::pushItem", [](NavigationBar& b) { b.pushItem(nullptr); }),
    on<NavigationBar>("NavigationBar::popItem", [](NavigationBar& b) { b.popItem(); }),
    // TextView.
    on<TextView>("TextView::setText", [](TextView& v) { v.setText("x"); }),
    on<TextView>("TextView::setFont", [](TextView& v) { v.setFont(Font::systemFont(9)); }),
    on<TextView>("TextView::setTextColor", [](TextView& v) { v.setTextColor(Color::redColor()); }),
    on<TextView>("TextView::setTextAlignment", [](TextView& v) { v.setTextAlignment(TextAlignment::right); }),
    on<TextView>("TextView::setTextContainerInset",
                 [](TextView& v) {
                     v.setTextContainerInset({1, 1, 1, 1});
                 }),
    // Window.
    on<Window>(
        "Window::setSafeAreaInsets", [](Window& w) { w.setSafeAreaInsets({1, 1, 1, 1}); }, makeWindow),
    on<Window>(
        "Window::setRootViewController", [](Window& w) { w.setRootViewController(nullptr); }, makeWindow),
    on<Window>(
        "Window::makeKeyAndVisible", [](Window& w) { w.makeKeyAndVisible(); }, makeWindow),
    on<Window>(
        "Window::makeKey", [](Window& w) { w.makeKey(); }, makeWindow),
    on<Window>(
        "Window::setHidden", [](Window& w) { w.setHidden(false); }, makeWindow),
    on<Window>(
        "Window::transitionToSize", [](Window& w) { w.transitionToSize({20, 20}); }, makeWindow),
    on<Window>(
        "Window::rotateToInterfaceOrientation",
        [](Window& w) { w.rotateToInterfaceOrientation(InterfaceOrientation::landscapeLeft); }, makeWindow),
    on<Window>(
        "Window::makeFirstResponder", [](Window& w) { w.makeFirstResponder(nullptr); }, makeWindow),
    on<Window>(
        "Window::tap", [](Window& w) { w.tap({1, 1}); }, makeWindow),
    on<Window>(
        "Window::swipe", [](Window& w) { w.swipe({1, 1}, SwipeDirection::left); }, makeWindow),
    on<Window>(
        "Window::pan", [](Window& w) { w.pan({1, 1}, {2, 2}); }, makeWindow),
};

// Empty because the row carries everything a test needs. googletest runs suites whose names end in
// DeathTest ahead of the others, so keep that ending; the instance prefix goes in front and leaves
// it intact.
class EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest : public ::testing::TestWithParam<CheckedCall> {};

// Passes for a row only if the call reports under the row's own name. A new checked mutator
// therefore needs a row in the table, not a test of its own.
TEST_P(EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest, IsChecked) {
    if (!mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library does not check";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CheckedCall& c = GetParam();
    // Each row gets its own child process, so settings that some rows make process-wide, such as
    // setRecording(true) or setDisableActions(true), could not reach other tests. Inside, creating
    // both views and the first addSubview belong to the thread adopted as main and must pass
    // unreported; only `change` runs on the second thread. Without the adoption coming first, the
    // set-up could trip the check itself, and in the View::addSubview row that would look like a
    // pass.
    EXPECT_DEATH(
        {
            foundation::RunLoop::main().adoptCurrentThread();
            auto parent = make<View>();
            auto child = c.makeChild();
            parent->addSubview(child);
            std::thread([&] { c.change(*parent, child); }).join();
        },
        std::string("UI work off the main thread: ") + c.name);
}

// The generator below is given each row with its index. The names it returns have to be unique
// within the suite and may hold only letters, digits and underscores, or googletest aborts at
// start-up.
INSTANTIATE_TEST_SUITE_P(MainThread, EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest,
                         ::testing::ValuesIn(checkedCalls),
                         [](const ::testing::TestParamInfo<CheckedCall>& info) {
                             // "View::setFrame" -> "View_setFrame"; the overloads also get their row.
                             std::string name = info.param.name;
                             // Only the first `::` is replaced, which is enough for Class::method.
                             // For a name without one, find returns npos and replace throws
                             // std::out_of_range, so every row has to keep that form.
                             name.replace(name.find("::"), 2, "_");
                             // The index counts from 0 in table order. The two insertSubview rows
                             // become View_insertSubview_1 and View_insertSubview_2, which would
                             // clash without the number. A row added higher up shifts the numbers
                             // after it, so a test filter should match on the name part.
                             return name + "_" + std::to_string(info.index);
                         });

// The counterpart of the death tests: for a given library either this test is skipped or they are.
TEST(MainThread, ABuildWithoutTheChecksLetsTheWorkThrough) {
    if (mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library checks";
    foundation::RunLoop::main().adoptCurrentThread();
    auto parent = make<View>();
    auto child = make<View>();
    // The join comes before the read of superview below, so the two threads do not touch the tree
    // at the same time even though nothing checks them.
    std::thread([&] { parent->addSubview(child); }).join();
    EXPECT_EQ(child->superview(), parent);
}

// Has no skip, so it runs with and without checks. It guards against checks that are too strict: a
// report on the main thread would end this program.
TEST(MainThread, TheMainThreadMayChangeTheViewTree) {
    foundation::RunLoop::main().adoptCurrentThread();
    auto parent = make<View>();
    auto child = make<View>();
    // This call and the two after it have rows in the table, where they must stop the process;
    // here they have to return.
    parent->addSubview(child);
    child->setFrame({1, 2, 3, 4});
    child->removeFromSuperview();
    // `parent` is still alive here, so the null superview comes from the removal and not from the
    // parent's destruction.
    EXPECT_EQ(child->superview(), nullptr);
}

}  // namespace
}  // namespace tarvo::ui
