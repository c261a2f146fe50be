/*
 * Drives a scroll view through offset changes, animations, drags and paging on a clock the tests
 * move by hand. The fixture puts 960 points of content in a view 320 wide, so pages start at 0,
 * 320 and 640. A test changes the offset or drags, advances the clock, then compares the view's
 * state with what the recording delegate collected. Animated movement needs the clock to advance;
 * plain offsets and drags take effect at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/ui/ScrollView.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo::ui {
namespace {

// Records every callback in order; scrolls as "scroll x".
class Recorder : public ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ScrollView& s) override {
        // Event and offset are stored together, but a test that clears events leaves offsets and
        // endOffsets as they were.
        events.push_back("scroll");
        offsets.push_back(s.contentOffset().x);
    }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    // The target comes in as the proposed resting point and may be overwritten; with no redirect
    // set it stays as the view proposed it.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        events.push_back("willEndDragging");
        if (redirect) target = *redirect;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
        events.push_back("didEndScrollingAnimation");
        endOffsets.push_back(s.contentOffset().x);
    }

    // The events with runs of "scroll" folded into one.
    std::vector<std::string> folded() const {
        // Keeps the first "scroll" of a run and drops the rest, so tests can compare the order of
        // events without depending on the number of frames.
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || e != "scroll" || out.back() != "scroll") out.push_back(e);
        return out;
    }
    std::size_t count(const std::string& name) const {
        return std::size_t(std::count(events.begin(), events.end(), name));
    }

    std::vector<std::string> events;
    std::vector<double> offsets;
    std::vector<double> endOffsets;
    std::optional<Point> redirect;
};

class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scroll = ScrollView::create({0, 0, 320, 100});
        scroll->setContentSize({960, 100});
        scroll->setDelegate(delegate);
    }
    // Members are built in this order and destroyed in reverse, so the manual clock exists before
    // SetUp creates the scroll view and outlives it.
    testing::ManualClockScope clock;
    std::shared_ptr<ScrollView> scroll;
    // The scroll view does not keep its delegate alive, so the fixture has to hold this reference
    // while callbacks are expected.
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, AnimatedOffsetReportsEveryFrameThenTheEnd) {
    scroll->setContentOffset({640, 0}, true);
    EXPECT_TRUE(delegate->events.empty());  // nothing until the first frame
    EXPECT_TRUE(scroll->isScrollAnimating());
    clock.advance(0.2);
    const auto midway = delegate->offsets.size();
    EXPECT_NEAR(double(midway), 12, 1);
    clock.advance(0.2);
    EXPECT_EQ(delegate->offsets.size(), 18u);  // 0.3 s at 60 frames a second
    EXPECT_TRUE(std::is_sorted(delegate->offsets.begin(), delegate->offsets.end()));
    EXPECT_EQ(delegate->offsets.back(), 640);
    EXPECT_EQ(delegate->events.back(), "didEndScrollingAnimation");
    EXPECT_EQ(delegate->count("didEndScrollingAnimation"), 1u);
    EXPECT_EQ(delegate->endOffsets, std::vector<double>{640});
    EXPECT_FALSE(scroll->isScrollAnimating());
}

TEST_F(ScrollViewTest, AnimatingToTheCurrentOffsetDoesNothingAtAll) {
    scroll->setContentOffset({320, 0});
    delegate->events.clear();
    scroll->setContentOffset({320, 0}, true);
    clock.advance(0.5);
    EXPECT_TRUE(delegate->events.empty());

    // Not even to a running animation.
    scroll->setContentOffset({0, 0}, true);
    clock.advance(0.1);
    // Asks for the offset reached in mid-animation. The request is ignored rather than taken as a
    // replacement, so the running animation still ends at 0 and reports it.
    scroll->setContentOffset(scroll->contentOffset(), true);
    clock.advance(0.5);
    EXPECT_EQ(delegate->endOffsets, std::vector<double>{0});
}

TEST_F(ScrollViewTest, ReplacedOrInterruptedAnimationsSendNoEnd) {
    scroll->setContentOffset({640, 0}, true);
    clock.advance(0.1);
    // Takes over part-way from the animation to 640, which then never reports an end; 320 is the
    // sole entry.
    scroll->setContentOffset({320, 0}, true);
    clock.advance(0.5);
    EXPECT_EQ(delegate->endOffsets, std::vector<double>{320});

    // A plain assignment stops the animation at once; it reports its own change only.
    scroll->setContentOffset({0, 0}, true);
    clock.advance(0.1);
    delegate->events.clear();
    scroll->setContentOffset({10, 0});
    // Long enough for a surviving animation to show itself, by further scroll events or by an
    // offset other than 10.
    clock.advance(0.5);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"scroll"});
    EXPECT_EQ(scroll->contentOffset(), Point(10, 0));
    EXPECT_EQ(delegate->endOffsets, std::vector<double>{320});
}

TEST_F(ScrollViewTest, PlainOffsetsAreSynchronousAndNeverClamped) {
    scroll->setContentOffset({-50, 2000});
    EXPECT_EQ(delegate->events, std::vector<std::string>{"scroll"});
    EXPECT_EQ(scroll->contentOffset(), Point(-50, 2000));
    EXPECT_EQ(scroll->bounds(), Rect(-50, 2000, 320, 100));
    scroll->setContentOffset({-50, 2000});  // unchanged: no callback
    EXPECT_EQ(delegate->events.size(), 1u);
    scroll->setContentSize({100, 10});  // shrinking the content leaves the offset
    EXPECT_EQ(scroll->contentOffset(), Point(-50, 2000));
    EXPECT_TRUE(scroll->subviews().empty());
}

TEST_F(ScrollViewTest, DragsReportInTheFrameworkOrderAndSettleOnAPage) {
    scroll->isPagingEnabled = true;
    scroll->beginDrag();
    scroll->dragBy({-200, 0});  // finger to the left: content moves right
    EXPECT_EQ(scroll->contentOffset(), Point(200, 0));
    EXPECT_TRUE(scroll->isDragging());
    // Offset 200 lies between pages 0 and 320, and the positive velocity picks the higher one.
    // With paging on, the expected order below has no willEndDragging, so the delegate gets no
    // chance to redirect.
    scroll->endDrag({0.5, 0});
    EXPECT_TRUE(scroll->isDecelerating());
    clock.advance(0.5);
    EXPECT_EQ(delegate->folded(),
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging decelerate",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    EXPECT_EQ(scroll->contentOffset(), Point(320, 0));

    // The page field holds an offset, not an index. Released at 600 without velocity, the view is
    // 280 past 320 but only 40 short of 640, so 640 wins. Released at 900 with velocity 2 it still
    // stops at 640, the last page.
    struct Case {
        double dragTo;
        double velocity;
        double page;
    };
    // From page 1: the velocity picks the side; without one the nearest page wins; never past the ends.
    for (const Case c :
         {Case{400, -0.2, 320}, Case{600, 0, 640}, Case{350, 0, 320}, Case{900, 2, 640}, Case{-80, -1, 0}}) {
        scroll->setContentOffset({320, 0});
        scroll->beginDrag();
        scroll->dragTo({c.dragTo, 0});
        scroll->endDrag({c.velocity, 0});
        clock.advance(0.5);
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.dragTo << " " << c.velocity;
    }
}

TEST_F(ScrollViewTest, WithoutPagingTheDelegateMayRedirectAndNothingDeceleratesInside) {
    scroll->beginDrag();
    scroll->dragTo({100, 0});
    scroll->endDrag({1, 0});
    EXPECT_EQ(delegate->folded(),
              (std::vector<std::string>{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging"}));

    delegate->events.clear();
    delegate->redirect = Point{300, 0};
    scroll->beginDrag();
    scroll->dragTo({150, 0});
    // Released at 150 with the target moved to 300, the view covers the rest as a deceleration, so
    // no end of a scrolling animation is reported.
    scroll->endDrag();
    clock.advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), Point(300, 0));
    EXPECT_EQ(delegate->events.back(), "didEndDecelerating");
    EXPECT_EQ(delegate->count("didEndScrollingAnimation"), 0u);
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDragsAndTheDelegateIsWeak) {
    scroll->isScrollEnabled = false;
    scroll->beginDrag();
    scroll->dragTo({100, 0});
    scroll->endDrag();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(scroll->contentOffset(), Point(0, 0));

    // Disabling scrolling stops drags only; code can still move the view. The animation must also
    // finish after its delegate has gone.
    scroll->setContentOffset({640, 0}, true);
    delegate.reset();
    EXPECT_EQ(scroll->delegate(), nullptr);
    clock.advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), Point(640, 0));
}

}  // namespace
}  // namespace tarvo::ui
