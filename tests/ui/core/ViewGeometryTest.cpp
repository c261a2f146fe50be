/*
 * These tests pin down how a view's frame is derived from its bounds, centre, anchor point and
 * transform, and how the view tree passes changes on. They build small trees of shared views,
 * change one property, then read back frames, centres, bounds or converted points. The geometry
 * tests share the idea that the frame is computed in the parent's space, while the bounds stay in
 * the view's own. The hierarchy tests cover sibling order, moves between parents, tag search and
 * frame observers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

// The tolerance absorbs rounding from trigonometry: a rotation by pi / 2 has a cosine that is tiny
// but not exactly zero. Streaming the whole rectangle shows the other three values when one fails.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << actual;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << actual;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << actual;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << actual;
}

// The frame is the box around the transformed bounds, placed so that the anchor lands on the
// centre. Scaling by (0.5, 2) about the middle gives 50 x 80, so the origin is (60 - 25, 40 - 40)
// = (35, 0). In the translation case the 5 is applied inside the doubled space, so it moves the
// view by 10: centre 70, width 200, left edge -30.
TEST(ViewGeometry, FrameFollowsBoundsCenterAnchorAndTransform) {
    struct Case {
        const char* name;
        Point anchor;
        AffineTransform transform;
        Rect expectedFrame;
    };
    // A 100 x 40 view centred at (60, 40) unless the anchor moves the frame.
    const Case cases[] = {
        {"identity", {0.5, 0.5}, AffineTransform::identity(), {10, 20, 100, 40}},
        {"scale about the centre", {0.5, 0.5}, AffineTransform::makeScale(0.5, 2), {35, 0, 50, 80}},
        {"scale about the top-left anchor", {0, 0}, AffineTransform::makeScale(2, 2), {60, 40, 200, 80}},
        {"translation in scaled space",
         {0.5, 0.5},
         AffineTransform::identity().scaledBy(2, 2).translatedBy(5, 0),
         {-30, 0, 200, 80}},
        {"quarter turn", {0.5, 0.5}, AffineTransform::makeRotation(std::numbers::pi / 2), {40, -10, 40, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = View::create({10, 20, 100, 40});
        view->layer().setAnchorPoint(c.anchor);  // keeps the position, so the frame moves
        view->setTransform(c.transform);
        expectRectNear(view->frame(), c.expectedFrame);
        // The centre is where the anchor sits in the parent, so neither a new anchor nor a
        // transform changes it, and the bounds keep their untransformed size.
        EXPECT_EQ(view->center(), (Point{60, 40}));
        EXPECT_EQ(view->bounds().size, (Size{100, 40}));
    }
}

TEST(ViewGeometry, SettingFrameUnderScaleKeepsTransformAndSolvesBounds) {
    auto view = View::create({0, 0, 100, 100});
    view->setTransform(AffineTransform::makeScale(2, 2));
    // The requested frame is divided by the scale to find the bounds: 50 / 2 = 25 and 60 / 2 = 30.
    // The transform stays an input and is not reset.
    view->setFrame({10, 10, 50, 60});
    expectRectNear(view->frame(), {10, 10, 50, 60});
    EXPECT_EQ(view->bounds().size, (Size{25, 30}));
    EXPECT_EQ(view->transform(), AffineTransform::makeScale(2, 2));
}

TEST(ViewGeometry, ConvertGoesThroughBoundsOriginAndTransforms) {
    auto window = Window::create({0, 0, 320, 480});
    auto outer = View::create({10, 20, 200, 200});
    // A bounds origin of (0, 50) shifts the content up: a point (x, y) in outer lands at (x + 10,
    // y - 50 + 20) in the window.
    outer->setBounds({0, 50, 200, 200});  // scrolled by 50
    auto inner = View::create({5, 60, 40, 40});
    inner->setTransform(AffineTransform::makeScale(2, 2));  // about its centre (25, 80)
    window->addSubview(outer);
    outer->addSubview(inner);

    // inner's (0, 0) is 40 left/up of its centre once scaled: outer (-15, 40), scrolled -> window (-5, 10).
    EXPECT_EQ(inner->convert(Point{0, 0}, static_cast<const View*>(nullptr)), (Point{-5, 10}));
    // The inverse trip must undo scale, scroll and offset in reverse order. With the window at (0,
    // 0), a null view gives the same coordinates as naming the window.
    EXPECT_EQ(inner->convertFrom(Point{-5, 10}, static_cast<const View*>(nullptr)), (Point{0, 0}));
    // (20, 20) is the middle of inner's bounds, so the scale leaves it in place and it maps
    // straight to inner's centre.
    EXPECT_EQ(inner->convert(Point{20, 20}, outer), (Point{25, 80}));
    expectRectNear(inner->convert(inner->bounds(), window), {-5, 10, 80, 80});
    // Undoing outer's offset and scroll gives x = -5 - 10 = -15 and y = 10 - 20 + 50 = 40. The
    // size is unchanged because outer has no scale of its own.
    expectRectNear(outer->convertFrom(Rect{-5, 10, 80, 80}, window), {-15, 40, 80, 80});
}

// The growth on each axis is split among the flexible parts in proportion to their old sizes. With
// width 60 and right margin 20 flexible, the extra 100 gives the width 100 * 60 / 80 = 75, hence
// 135. With both side margins flexible at 20 each, they take 50 apiece and the child moves to x =
// 70.
TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
    using M = AutoresizingMask;
    struct Case {
        const char* name;
        AutoresizingMask mask;
        Rect expected;
    };
    // Child at (20, 10, 60, 30) in a 100 x 50 parent that grows to 200 x 100.
    const Case cases[] = {
        {"none keeps the frame", M::none, {20, 10, 60, 30}},
        {"flexible width and height", M::flexibleWidth | M::flexibleHeight, {20, 10, 160, 80}},
        {"pinned to the right and bottom", M::flexibleLeftMargin | M::flexibleTopMargin, {120, 60, 60, 30}},
        {"centred",
         M::flexibleLeftMargin | M::flexibleRightMargin | M::flexibleTopMargin | M::flexibleBottomMargin,
         {70, 35, 60, 30}},
        {"width and right margin share by size",
         M::flexibleWidth | M::flexibleRightMargin,
         {20, 10, 135, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = View::create({0, 0, 100, 50});
        auto child = View::create({20, 10, 60, 30});
        child->setAutoresizingMask(c.mask);
        // The child must be attached before the parent is resized, since the resize itself adjusts
        // the children and no separate layout call follows.
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 100});
        expectRectNear(child->frame(), c.expected);
    }
}

TEST(ViewGeometry, AutoresizingOffOrUnchangedSizeLeavesChildren) {
    auto parent = View::create({0, 0, 100, 50});
    auto child = View::create({0, 0, 100, 50});
    child->setAutoresizingMask(AutoresizingMask::flexibleWidth);
    parent->addSubview(child);
    parent->setCenter({500, 500});  // a move is not a resize
    EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 50}));
    // With autoresizing on, the next resize would widen the child by 200 to 300, as its width is
    // the one flexible part.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 300, 50});
    EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 50}));
}

TEST(ViewHierarchy, ReparentingTagsAndOrder) {
    auto a = View::create();
    auto b = View::create();
    auto child = View::create();
    auto other = View::create();
    child->setTag(7);
    other->setTag(7);
    a->addSubview(child);
    a->addSubview(other);
    EXPECT_EQ(a->viewWithTag(7), child);  // depth-first in subview order
    // Adding to a new parent also takes the child out of the old one, so a view has one superview
    // at a time.
    b->addSubview(child);
    EXPECT_EQ(child->superview(), b);
    EXPECT_EQ(a->subviews(), std::vector<std::shared_ptr<View>>{other});
    a->setTag(7);
    EXPECT_EQ(a->viewWithTag(7), a);  // the view itself first
    child->removeFromSuperview();
    child->removeFromSuperview();  // detached: no-op
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());

    auto c = View::create();
    a->addSubview(c);
    // The front is the end of the vector: [other, c] becomes [c, other].
    a->bringSubviewToFront(other);
    EXPECT_EQ(a->subviews().back(), other);
    // False places the view just before its sibling, true just after it.
    a->insertSubview(child, c, false);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{child, c, other}));
    // Moving a subview past its sibling: taking it out first shifts the sibling.
    a->insertSubview(child, other, true);
    // Once child is out, other sits at index 1, so child goes in at index 2. The index from before
    // the removal would be one too far.
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{c, other, child}));
    a->insertSubview(child, c, false);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{child, c, other}));
    a->insertSubview(c, c, true);  // against itself: stays
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{child, c, other}));
}

TEST(ViewHierarchy, FrameObserversSeeEveryAssignmentWhileTheirOwnerLives) {
    auto view = View::create({0, 0, 10, 10});
    // The value is irrelevant: the pointer serves as a lifetime token, and this is its one strong
    // reference.
    auto owner = std::make_shared<int>(0);
    std::vector<std::pair<Rect, Rect>> seen;
    view->addFrameObserver(owner,
                           [&](Rect oldFrame, Rect newFrame) { seen.emplace_back(oldFrame, newFrame); });
    view->setFrame({0, 0, 20, 10});
    // Assigning an equal frame still notifies, so observers can't take a call to mean that
    // something changed.
    view->setFrame({0, 0, 20, 10});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, (Rect{0, 0, 10, 10}));
    EXPECT_EQ(seen[1].second, (Rect{0, 0, 20, 10}));
    // Releasing the owner ends the observation without an explicit removal.
    owner.reset();
    view->setFrame({0, 0, 30, 10});
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace tarvo::ui
