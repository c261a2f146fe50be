#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/SystemSound.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo::ui {
namespace {

TEST(ScrollRectToVisibleTest, ScrollsTheLeastAndStaysInsideTheContent) {
    testing::ManualClockScope clock;
    struct Case {
        Point from;
        Rect rect;
        Point to;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {0, 50, 100, 40}, {0, 0}},       // already visible
        {{0, 0}, {0, 250, 100, 40}, {0, 90}},     // below: its bottom edge meets the view's
        {{0, 300}, {0, 250, 100, 40}, {0, 250}},  // above: its top edge meets the view's
        {{0, 0}, {0, 100, 100, 500}, {0, 100}},   // taller than the view: its top wins
        {{0, 0}, {0, 980, 100, 40}, {0, 800}},    // past the content's end: held at the end
        {{0, 300}, {0, -40, 100, 20}, {0, 0}},    // before the content's start: held at the start
        {{0, 0}, {250, 0, 100, 10}, {150, 0}},    // sideways too
        {{0, 0}, {0, 290, 100, -40}, {0, 90}},    // a negative height is standardised
    };
    for (const auto& c : cases) {
        auto view = ScrollView::create({0, 0, 200, 200});
        view->setContentSize({400, 1000});
        view->setContentOffset(c.from);
        view->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(view->contentOffset(), c.to) << c.rect.origin.y;
        view->setContentOffset(c.from);
        view->scrollRectToVisible(c.rect, true);
        clock.advance(1);
        EXPECT_EQ(view->contentOffset(), c.to) << c.rect.origin.y << " animated";
    }
    // Content insets widen the range.
    auto inset = ScrollView::create({0, 0, 200, 200});
    inset->setContentSize({200, 300});
    inset->setContentInset({20, 0, 30, 0});
    inset->scrollRectToVisible({0, 320, 10, 20}, false);
    EXPECT_EQ(inset->contentOffset(), (Point{0, 130}));
    inset->scrollRectToVisible({0, -50, 10, 10}, false);
    EXPECT_EQ(inset->contentOffset(), (Point{0, -20}));
}

TEST(SystemSoundTest, CountsWhatWasPlayedOnAnyThread) {
    SystemSound::resetCounts();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 25; ++k) SystemSound::playAlertSound(4095);
        });
    SystemSound::playAlertSound(1000);
    for (auto& t : threads) t.join();
    EXPECT_EQ(SystemSound::playCount(4095), 100u);
    EXPECT_EQ(SystemSound::playCount(1000), 1u);
    EXPECT_EQ(SystemSound::playCount(7), 0u);
    EXPECT_EQ(SystemSound::totalPlayCount(), 101u);
    SystemSound::resetCounts();
    EXPECT_EQ(SystemSound::totalPlayCount(), 0u);
}

}  // namespace
}  // namespace tarvo::ui
