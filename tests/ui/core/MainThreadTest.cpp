#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {
namespace {

#ifndef NDEBUG
TEST(MainThreadDeathTest, ChangingTheViewTreeOffTheMainThreadStopsInDebugBuilds) {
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

TEST(MainThreadDeathTest, EveryMutatorOfTheTreeAndOfWhatIsDrawnIsChecked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(View& parent, const std::shared_ptr<View>& child)> change;
    };
    const Case cases[] = {
        {"View::setHidden", [](View&, const auto& child) { child->setHidden(true); }},
        {"View::setAlpha", [](View&, const auto& child) { child->setAlpha(0.5); }},
        {"View::setBackgroundColor",
         [](View&, const auto& child) { child->setBackgroundColor(Color::redColor()); }},
        {"View::setCenter",
         [](View&, const auto& child) {
             child->setCenter({1, 1});
         }},
        {"View::bringSubviewToFront",
         [](View& parent, const auto& child) { parent.bringSubviewToFront(child); }},
        {"View::sendSubviewToBack", [](View& parent, const auto& child) { parent.sendSubviewToBack(child); }},
        {"View::exchangeSubview", [](View& parent, const auto&) { parent.exchangeSubview(0, 0); }},
        {"View::setNeedsDisplay", [](View&, const auto& child) { child->setNeedsDisplay(); }},
        {"View::setNeedsLayout", [](View&, const auto& child) { child->setNeedsLayout(); }},
        {"View::setClipsToBounds", [](View&, const auto& child) { child->setClipsToBounds(true); }},
        {"View::setTag", [](View&, const auto& child) { child->setTag(7); }},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(
            {
                foundation::RunLoop::main().adoptCurrentThread();
                auto parent = make<View>();
                auto child = make<View>();
                parent->addSubview(child);
                std::thread([&] { c.change(*parent, child); }).join();
            },
            std::string("UI work off the main thread: ") + c.name)
            << c.name;
    }
}
#endif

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
