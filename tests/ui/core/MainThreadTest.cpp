#include <gtest/gtest.h>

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
