#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/MainThread.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {
namespace {

// An animation on a layer cannot be changed through the layer, so no check is needed there.
static_assert(std::is_const_v<std::remove_reference_t<decltype(*std::declval<Layer&>().animation(""))>>);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizerBuild = true;
#else
constexpr bool sanitizerBuild = false;
#endif
#else
constexpr bool sanitizerBuild = false;
#endif
#ifdef NDEBUG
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
    EXPECT_EQ(mainThreadChecksEnabled(), debugBuild || sanitizerBuild);
}

TEST(MainThreadDeathTest, ChangingTheViewTreeOffTheMainThreadStopsWhereTheLibraryChecks) {
    if (!mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library does not check";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            foundation::RunLoop::main().adoptCurrentThread();
            auto parent = make<View>();
            auto child = make<View>();
            std::thread([&] { parent->addSubview(child); }).join();
        },
        "UI work off the main thread: View::addSubview");
}

struct CheckedCall {
    const char* name;
    std::function<void(View& parent, const std::shared_ptr<View>& child)> change;
};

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
         child->setFrame({1, 1, 2, 2});
     }},
    {"View::setBounds",
     [](View&, const auto& child) {
         child->setBounds({0, 0, 2, 2});
     }},
    {"View::setCenter",
     [](View&, const auto& child) {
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
};

class EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest : public ::testing::TestWithParam<CheckedCall> {};

TEST_P(EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest, IsChecked) {
    if (!mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library does not check";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CheckedCall& c = GetParam();
    EXPECT_DEATH(
        {
            foundation::RunLoop::main().adoptCurrentThread();
            auto parent = make<View>();
            auto child = make<View>();
            parent->addSubview(child);
            std::thread([&] { c.change(*parent, child); }).join();
        },
        std::string("UI work off the main thread: ") + c.name);
}

INSTANTIATE_TEST_SUITE_P(MainThread, EveryMutatorOfTheTreeAndOfWhatIsDrawnDeathTest,
                         ::testing::ValuesIn(checkedCalls),
                         [](const ::testing::TestParamInfo<CheckedCall>& info) {
                             // "View::setFrame" -> "View_setFrame"; the overloads also get their row.
                             std::string name = info.param.name;
                             name.replace(name.find("::"), 2, "_");
                             return name + "_" + std::to_string(info.index);
                         });

TEST(MainThread, ABuildWithoutTheChecksLetsTheWorkThrough) {
    if (mainThreadChecksEnabled()) GTEST_SKIP() << "this build of the library checks";
    foundation::RunLoop::main().adoptCurrentThread();
    auto parent = make<View>();
    auto child = make<View>();
    std::thread([&] { parent->addSubview(child); }).join();
    EXPECT_EQ(child->superview(), parent);
}

TEST(MainThread, TheMainThreadMayChangeTheViewTree) {
    foundation::RunLoop::main().adoptCurrentThread();
    auto parent = make<View>();
    auto child = make<View>();
    parent->addSubview(child);
    child->setFrame({1, 2, 3, 4});
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
}

}  // namespace
}  // namespace tarvo::ui
