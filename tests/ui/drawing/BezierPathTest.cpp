/*
 * These tests check how a path records its elements and what shape those elements enclose. Paths
 * come from the factories or from move, add and close calls that build on a current point. Some
 * tests compare the recorded elements, while others use bounds and containment to check the
 * geometry that results. The y axis points down throughout, which decides what clockwise means.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "tarvo/platform/ui/BezierPath.h"

namespace tarvo::ui {
namespace {

using Type = PathElement::Type;
constexpr double kPi = std::numbers::pi;

void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << actual;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << actual;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << actual;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << actual;
}

TEST(BezierPath, RoundedRectRecordsLinesAndClockwiseQuarterArcs) {
    // The rectangle spans x 10 to 110 and y 20 to 60. The outline starts one radius in from the
    // left, at 10 + 8 = 18, and the arc centres lie 8 inside both edges, as in (102, 28).
    const BezierPath path = BezierPath::roundedRect({10, 20, 100, 40}, 8);
    const std::vector<PathElement> expected = {
        PathElement::moveTo({18, 20}),
        PathElement::lineTo({102, 20}),
        PathElement::arc({102, 28}, 8, 3 * kPi / 2, 0, true),
        PathElement::lineTo({110, 52}),
        PathElement::arc({102, 52}, 8, 0, kPi / 2, true),
        PathElement::lineTo({18, 60}),
        PathElement::arc({18, 52}, 8, kPi / 2, kPi, true),
        PathElement::lineTo({10, 28}),
        PathElement::arc({18, 28}, 8, kPi, 3 * kPi / 2, true),
        PathElement::closePath(),
    };
    // Stopping here on a size mismatch keeps the loop from indexing past the end of the recorded
    // elements.
    ASSERT_EQ(path.elements().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(path.elements()[i].type, expected[i].type) << i;
        expectNear(path.elements()[i].point, expected[i].point);
        expectNear(path.elements()[i].center, expected[i].center);
        EXPECT_EQ(path.elements()[i].clockwise, expected[i].clockwise) << i;
    }
    expectRectNear(path.bounds(), {10, 20, 100, 40});
    // The corners are cut: the very corner is outside, a point just inside the curve is inside.
    EXPECT_FALSE(path.contains({10.5, 20.5}));
    // From the corner's centre (18, 28), this point is about 5.8 away, within the radius of 8,
    // while (10.5, 20.5) is about 10.6 away.
    EXPECT_TRUE(path.contains({13, 25}));
}

TEST(BezierPath, CornerRadiusIsLimitedToHalfTheShorterSideAndZeroGivesARectangle) {
    // The radius is cut to min(100, 20) / 2 = 10, so the short sides become half circles.
    const BezierPath pill = BezierPath::roundedRect({0, 0, 100, 20}, 50);
    EXPECT_EQ(pill.elements()[2].radius, 10);
    EXPECT_EQ(pill.elements()[0].point, (Point{10, 0}));

    const BezierPath square = BezierPath::roundedRect({0, 0, 30, 20}, 0);
    // A zero radius records no arcs at all: one move, three lines and a close.
    ASSERT_EQ(square.elements().size(), 5u);
    EXPECT_EQ(square.elements()[0], PathElement::moveTo({0, 0}));
    EXPECT_EQ(square.elements()[2], PathElement::lineTo({30, 20}));
    EXPECT_EQ(square.elements()[4].type, Type::closePath);

    const BezierPath topOnly =
        BezierPath::roundedRect({0, 0, 40, 40}, RectCorner::topLeft | RectCorner::topRight, {6, 6});
    int arcs = 0;
    for (const auto& e : topOnly.elements()) arcs += e.type == Type::arc;
    EXPECT_EQ(arcs, 2);
    // If this corner were rounded by 6, its centre would be (6, 34) and the point, about 7.8 away,
    // would fall outside.
    EXPECT_TRUE(topOnly.contains({0.5, 39.5}));  // the bottom corners stay square
}

TEST(BezierPath, ClockwiseMeansIncreasingAnglesInTheYDownSpace) {
    // A quarter from 0 to pi/2 clockwise sweeps from +x down to +y: the lower right quadrant only.
    BezierPath quarter;
    // Starting at the centre makes a wedge, because the arc is joined to the current point.
    // Without it, closing would cut along the chord from (10, 0) to (0, 10) and leave (3, 3)
    // outside.
    quarter.move({0, 0});
    quarter.addArc({0, 0}, 10, 0, kPi / 2, true);
    quarter.close();
    expectRectNear(quarter.bounds(), {0, 0, 10, 10});
    EXPECT_TRUE(quarter.contains({3, 3}));

    // The same angles counter-clockwise take the long way round: three quarters of the disc.
    BezierPath rest;
    rest.move({0, 0});
    rest.addArc({0, 0}, 10, 0, kPi / 2, false);
    rest.close();
    // The long sweep passes through the extremes on all four sides, so the bounds are those of the
    // full disc even though a quarter is missing.
    expectRectNear(rest.bounds(), {-10, -10, 20, 20});
    EXPECT_FALSE(rest.contains({3, 3}));
    EXPECT_TRUE(rest.contains({-3, -3}));

    // From 3pi/2 to 0 clockwise is the upper right quarter (the end angle wraps forwards).
    const BezierPath wrap = BezierPath::arc({0, 0}, 10, 3 * kPi / 2, 0, true);
    expectRectNear(wrap.bounds(), {0, -10, 10, 10});
    // The current point after an arc is its end, here angle 0 on the circle.
    expectNear(*wrap.currentPoint(), {10, 0});
}

TEST(BezierPath, ArcJoinsTheCurrentPointWithALineAndZeroRadiusArcsAreCorners) {
    // A bubble corner of radius 0: the outline goes straight through the arc's centre.
    BezierPath path;
    path.move({0, 10});
    path.addLine({0, 0});
    // With no radius, the arc shrinks to its centre, and the implied joining line draws the top
    // edge from (0, 0) to (20, 0).
    path.addArc({20, 0}, 0, 3 * kPi / 2, 0, true);
    path.addLine({20, 10});
    path.close();
    expectRectNear(path.bounds(), {0, 0, 20, 10});
    EXPECT_TRUE(path.contains({19.5, 0.5}));
    // The joining line is not recorded as an element, so the arc follows directly at index 2.
    EXPECT_EQ(path.elements()[2].point, (Point{20, 0}));
}

TEST(BezierPath, LinesAndCurvesNeedACurrentPointAndCloseReturnsToTheStart) {
    BezierPath path;
    // Without a current point these calls are dropped rather than starting from (0, 0), and
    // closing an empty path records nothing.
    path.addLine({5, 5});
    path.addCurve({1, 1}, {2, 2}, {3, 3});
    path.close();
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(path.currentPoint());

    path.move({1, 2});
    path.addLine({10, 2});
    path.addQuadCurve({10, 12}, {14, 7});
    path.close();
    EXPECT_EQ(path.currentPoint(), (Point{1, 2}));
    // The move, line, curve and close are counted, which also shows that the dropped calls left
    // nothing behind.
    EXPECT_EQ(path.elements().size(), 4u);
    EXPECT_EQ(path.elements()[2], PathElement::quadCurveTo({10, 12}, {14, 7}));
}

TEST(BezierPath, OvalIsFourCurvesAroundTheRect) {
    const BezierPath oval = BezierPath::oval({10, 10, 40, 20});
    // One move, four curves and a close. The start is the rightmost point, (10 + 40, 10 + 20 / 2)
    // = (50, 20).
    ASSERT_EQ(oval.elements().size(), 6u);
    EXPECT_EQ(oval.elements()[0], PathElement::moveTo({50, 20}));
    EXPECT_EQ(oval.elements()[1].point, (Point{30, 30}));  // clockwise on screen: down first
    expectRectNear(oval.bounds(), {10, 10, 40, 20}, 1e-3);
    EXPECT_TRUE(oval.contains({30, 20}));
    EXPECT_FALSE(oval.contains({11, 11}));
}

TEST(BezierPath, TransformsKeepArcsUnderSimilaritiesAndFlattenThemOtherwise) {
    BezierPath moved = BezierPath::roundedRect({0, 0, 20, 20}, 5);
    // The matrix scales evenly by 2, so circles stay circles and the radius goes from 5 to 10. The
    // far corner moves from (20, 20) to (50, 45).
    moved.apply(AffineTransform{2, 0, 0, 2, 10, 5});  // twice the size, then moved
    EXPECT_EQ(moved.elements()[2].type, Type::arc);
    EXPECT_EQ(moved.elements()[2].radius, 10);
    expectRectNear(moved.bounds(), {10, 5, 40, 40});

    BezierPath stretched = BezierPath::roundedRect({0, 0, 20, 20}, 5);
    // Uneven scaling turns a circular corner into an elliptical one, which an arc with a single
    // radius can't describe, so arcs are replaced by other elements.
    stretched.apply(AffineTransform::makeScale(3, 1));
    for (const auto& e : stretched.elements()) EXPECT_NE(e.type, Type::arc);
    expectRectNear(stretched.bounds(), {0, 0, 60, 20}, 1e-6);
    EXPECT_FALSE(stretched.contains({0.5, 0.5}));
    EXPECT_TRUE(stretched.contains({30, 10}));
}

TEST(BezierPath, AppendKeepsBothOutlinesAndEvenOddMakesAHole) {
    BezierPath ring = BezierPath::oval({0, 0, 40, 40});
    ring.append(BezierPath::oval({10, 10, 20, 20}));
    // Both ovals run the same way, so the middle is wound twice: even-odd treats 2 as outside,
    // while the non-zero rule treats it as inside. At (5, 20) just the outer oval counts, giving
    // 1.
    ring.usesEvenOddFillRule = true;
    EXPECT_FALSE(ring.contains({20, 20}));
    EXPECT_TRUE(ring.contains({5, 20}));
    ring.usesEvenOddFillRule = false;
    EXPECT_TRUE(ring.contains({20, 20}));
}

}  // namespace
}  // namespace tarvo::ui
