/*
 * The tests build small view trees, attach constraints, run a layout pass and compare the solved
 * frames. Constraints are either added to a chosen view through install or placed by activate,
 * which picks the view itself. Views whose autoresizing mask is translated act as fixed input,
 * while constrained views get their frames from the solver. Conflicts and ambiguities show up in
 * the log, so a LogCapture has to exist before the pass it is meant to observe. The linear system
 * beneath is also tested directly, without views.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/LayoutEngine.h"
#include "tarvo/platform/ui/LinearSystem.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;
using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

// The starting frame {1, 2, 3, 4} matches none of the expected results, so a view the solver left
// alone is easy to spot. The name matters too: log messages identify views by it. Passing false
// for constrained keeps the view's own frame as input to the solver.
std::shared_ptr<View> addView(const std::shared_ptr<View>& parent, const char* name,
                              bool constrained = true) {
    auto v = View::create({1, 2, 3, 4});
    v->setAccessibilityIdentifier(name);
    v->setTranslatesAutoresizingMaskIntoConstraints(!constrained);
    parent->addSubview(v);
    return v;
}

// Adds every constraint to the given view without looking for a common ancestor, so the caller
// must pass a view that contains all the views involved.
void install(const std::shared_ptr<View>& on, const Constraints& constraints) {
    for (const auto& c : constraints) on->addConstraint(c);
}

// The dictionary has the single key v0, so format strings passed here must call their view [v0],
// whatever its identifier is.
Constraints format(const char* f, const std::shared_ptr<View>& v, LayoutMetrics metrics = {}) {
    return LayoutConstraint::constraints(f, metrics, {{"v0", v}});
}

// Builds the equality a.aa == m * b.ba + c. For a plain constant, pass nullptr and notAnAttribute,
// and the value is then c. Calls with a template argument, such as make<Label>, go to a different
// function that creates views.
std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& a, A aa, const std::shared_ptr<View>& b,
                                       A ba, double m, double c) {
    return LayoutConstraint::create(a, aa, R::equal, b, ba, m, c);
}

TEST(LinearSystem, ReportsRedundantAndConflictingEquations) {
    LinearSystem s;
    const auto x = s.addVariable(), y = s.addVariable(), z = s.addVariable();
    // Terms and constant together sum to zero, so x = y + 5 is passed as x - y with a constant of
    // -5.
    const LinearSystem::Term xy[] = {{x, 1}, {y, -1}};  // x - y - 5 == 0
    EXPECT_EQ(s.add(xy, -5), LinearSystem::Outcome::added);
    const LinearSystem::Term yz[] = {{y, 1}, {z, 1}};  // y + z - 10 == 0
    EXPECT_EQ(s.add(yz, -10), LinearSystem::Outcome::added);
    // Two equations cannot settle three unknowns. Pinning z to 4 gives y = 10 - 4 = 6 and from
    // that x = 6 + 5 = 11.
    EXPECT_FALSE(s.isDetermined(x));
    EXPECT_EQ(s.pin(z, 4), LinearSystem::Outcome::added);
    EXPECT_TRUE(s.isDetermined(x));
    EXPECT_DOUBLE_EQ(s.value(x), 11);
    EXPECT_EQ(s.pin(y, 6), LinearSystem::Outcome::redundant);
    // A conflicting equation is reported and not taken in, so y keeps its value of 6.
    EXPECT_EQ(s.pin(y, 7), LinearSystem::Outcome::conflict);
    EXPECT_DOUBLE_EQ(s.value(y), 6);
}

// The header and body of the checkout container, on a 375 x 667 screen with a 64 point header.
TEST(LayoutEngine, SolvesTheCheckoutContainerLayout) {
    auto window = Window::create({0, 0, 375, 667});
    // The root is framed and not constrained, which gives the solver fixed edges to measure the
    // other views from.
    auto root = addView(window, "root", false);
    root->setFrame({0, 0, 375, 667});
    auto header = addView(root, "header"), body = addView(root, "body");
    auto logo = addView(header, "logo"), arrow = addView(header, "arrow"),
         history = addView(header, "history");
    auto bar = addView(body, "bar"), line = addView(body, "line"), container = addView(body, "container");

    install(root, format("H:|[v0]|", header));
    install(root, format("V:|[v0(m0)]", header, {{"m0", 64}}));
    // Centred in 375, the logo starts at (375 - 70) / 2 = 152.5. Its bottom is 10 above the
    // header's, so its top is 64 - 10 - 28 = 26.
    install(header, {make(logo, A::width, nullptr, A::notAnAttribute, 0, 70),
                     make(logo, A::height, nullptr, A::notAnAttribute, 0, 28),
                     make(logo, A::centerX, header, A::centerX, 1, 0),
                     make(logo, A::bottom, header, A::bottom, 1, -10)});
    install(header, format("H:|-8-[v0(38)]", arrow));
    install(header, format("V:[v0(36)]-5-|", arrow));
    // The trailing edge fixes the position: x = 375 - 49 = 326 and y = 64 - 5 - 43 = 16.
    install(header, format("H:[v0(49)]-0-|", history));
    install(header, format("V:[v0(43)]-5-|", history));
    install(root, format("H:|[v0]|", body));
    install(root,
            {make(body, A::top, header, A::bottom, 1, 0), make(body, A::bottom, root, A::bottom, 1, 0)});
    install(body, {make(bar, A::top, body, A::top, 1, 0), make(bar, A::left, body, A::left, 1, 0),
                   make(bar, A::right, body, A::right, 1, 0),
                   make(bar, A::height, nullptr, A::notAnAttribute, 0, 45)});
    // The line's top is one point above the bar's bottom, at 44, so it covers the bar's last
    // point. The container then starts at 45 and gets 603 - 45 = 558 of the body's height.
    install(body, {make(line, A::left, body, A::left, 1, 0), make(line, A::right, body, A::right, 1, 0),
                   make(line, A::top, bar, A::bottom, 1, -1),
                   make(line, A::height, nullptr, A::notAnAttribute, 0, 1)});
    install(
        body,
        {make(container, A::left, body, A::left, 1, 0), make(container, A::right, body, A::right, 1, 0),
         make(container, A::top, line, A::bottom, 1, 0), make(container, A::bottom, body, A::bottom, 1, 0)});

    foundation::LogCapture log;
    window->layoutIfNeeded();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(header->frame(), Rect(0, 0, 375, 64));
    EXPECT_EQ(logo->frame(), Rect(152.5, 26, 70, 28));
    EXPECT_EQ(arrow->frame(), Rect(8, 23, 38, 36));
    EXPECT_EQ(history->frame(), Rect(326, 16, 49, 43));
    EXPECT_EQ(body->frame(), Rect(0, 64, 375, 603));
    EXPECT_EQ(bar->frame(), Rect(0, 0, 375, 45));
    EXPECT_EQ(line->frame(), Rect(0, 44, 375, 1));
    EXPECT_EQ(container->frame(), Rect(0, 45, 375, 558));

    // A new screen size flows through on the next pass.
    window->setFrame({0, 0, 320, 568});
    // No constraint ties the root to the window, so its frame is set by hand along with the
    // window's.
    root->setFrame({0, 0, 320, 568});
    window->layoutIfNeeded();
    // The trailing edge moves with the width, 320 - 49 = 271, and the container's height becomes
    // 568 - 64 - 45 = 459.
    EXPECT_EQ(history->frame(), Rect(271, 16, 49, 43));
    EXPECT_EQ(container->frame(), Rect(0, 45, 320, 459));
}

// The card tab's single constraints (carousel offset by one point on both sides, logo inside the steps).
TEST(LayoutEngine, SolvesMultipliersAndOffsetsAcrossSiblings) {
    auto root = View::create({0, 0, 375, 558});
    auto cards = addView(root, "cards"), steps = addView(root, "steps"), logo = addView(root, "logo");
    // Cards has both edges moved by 1, from 1 to 376, so it keeps the full 375 width. A multiplier
    // of 0 cancels the root's attribute: the height is 0 * 558 + 180 = 180. Steps depends on two
    // siblings: its top is 25 + 180 + 15 = 220 and its bottom is one below the logo's, 558 - 20 +
    // 1 = 539, which leaves 319.
    install(root,
            {make(cards, A::left, root, A::left, 1, 1), make(cards, A::right, root, A::right, 1, 1),
             make(cards, A::top, root, A::top, 1, 25), make(cards, A::height, root, A::height, 0, 180),
             make(steps, A::top, cards, A::bottom, 1, 15), make(steps, A::left, root, A::left, 1, 40),
             make(steps, A::right, root, A::right, 1, -40), make(steps, A::bottom, logo, A::bottom, 1, 1),
             make(logo, A::width, root, A::width, 0, 150), make(logo, A::height, root, A::height, 0, 40),
             make(logo, A::centerX, root, A::centerX, 1, 0), make(logo, A::bottom, root, A::bottom, 1, -20)});
    root->layoutIfNeeded();
    EXPECT_EQ(cards->frame(), Rect(1, 25, 375, 180));
    EXPECT_EQ(steps->frame(), Rect(40, 220, 295, 319));
    EXPECT_EQ(logo->frame(), Rect(112.5, 498, 150, 40));

    // Half the root's width, through a multiplier.
    auto half = addView(root, "half");
    // These join a tree that has already been laid out. The next pass solves them too, giving 375
    // * 0.5 = 187.5.
    LayoutConstraint::activate(
        {make(half, A::width, root, A::width, 0.5, 0), make(half, A::left, root, A::left, 1, 0),
         make(half, A::top, root, A::top, 1, 0), make(half, A::height, nullptr, A::notAnAttribute, 0, 10)});
    root->layoutIfNeeded();
    EXPECT_EQ(half->frame(), Rect(0, 0, 187.5, 10));
}

TEST(LayoutEngine, FillsThroughAScrolledSuperviewAndKeepsFramedViews) {
    auto window = Window::create({0, 0, 300, 400});
    auto scroller = addView(window, "scroller", false);
    scroller->setFrame({10, 20, 200, 100});
    scroller->setBounds({50, 0, 200, 100});  // scrolled by 50
    auto fill = addView(scroller, "fill");
    // A format without a prefix is horizontal, like one starting with H:.
    install(scroller, LayoutConstraint::constraints("|[v]|", {}, {{"v", fill}}));
    install(scroller, LayoutConstraint::constraints("V:|-(5)-[v]-5-|", {}, {{"v", fill}}));
    window->layoutIfNeeded();
    // Edges relate in the superview's content space, so the fill sits at the bounds origin.
    EXPECT_EQ(fill->frame(), Rect(50, 5, 200, 90));
    // The scroller takes part in the constraints but is framed, so solving its child must not move
    // it.
    EXPECT_EQ(scroller->frame(), Rect(10, 20, 200, 100));
}

TEST(LayoutEngine, LogsAContradictionOnceAndKeepsTheEarlierConstraint) {
    auto root = View::create({0, 0, 100, 100});
    auto v = addView(root, "v");
    auto w100 = make(v, A::width, nullptr, A::notAnAttribute, 0, 60);
    auto w120 = make(v, A::width, nullptr, A::notAnAttribute, 0, 80);
    // Both widths are required and cannot hold together. The one added first stays, so the view is
    // 60 wide and the log names the 80.
    install(root, {w100, w120, make(v, A::left, root, A::left, 1, 0), make(v, A::top, root, A::top, 1, 0),
                   make(v, A::height, nullptr, A::notAnAttribute, 0, 10)});
    foundation::LogCapture log;
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), Rect(0, 0, 60, 10));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Unable to simultaneously satisfy constraints"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("v.width == 80"), std::string::npos);

    // The contradiction is still there in this pass, but it has been reported already and the log
    // stays at one line.
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(log.lines().size(), 1u);

    // Lowering the priority of the loser makes it a wish that is simply not met.
    w120->setPriority(layoutPriority::defaultHigh);
    // With w100 inactive, w120 is the one width left and applies even at its lower priority, so
    // the view becomes 80 wide with nothing new logged.
    w100->setActive(false);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 80);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(LayoutEngine, AmbiguousViewsKeepTheirGeometryAndAreLogged) {
    auto root = View::create({0, 0, 100, 100});
    auto v = addView(root, "loose");
    v->setFrame({5, 6, 7, 8});
    // Only the left edge is fixed. The solver moves x to 20 and takes y, width and height from the
    // frame set above, while the log names what was left open, such as minY.
    install(root, {make(v, A::left, root, A::left, 1, 20)});
    foundation::LogCapture log;
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), Rect(20, 6, 7, 8));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines()[0].find("Ambiguous layout"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("loose.minY"), std::string::npos);
}

TEST(LayoutEngine, InequalitiesHoldAgainstWeakerWishes) {
    auto root = View::create({0, 0, 300, 100});
    auto v = addView(root, "v");
    // The gap of at least 20 is required, so the weaker wish for left == 0 gets no nearer than 20.
    // Once the wish asks for 50 the gap allows it, and it is met exactly.
    install(root, LayoutConstraint::constraints("H:|-(>=20)-[v(100)]", {}, {{"v", v}}));
    install(root, LayoutConstraint::constraints("V:|[v]|", {}, {{"v", v}}));
    auto wish = make(v, A::left, root, A::left, 1, 0);
    wish->setPriority(layoutPriority::defaultHigh);
    root->addConstraint(wish);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), Rect(20, 0, 100, 100));
    // Changing the constant is enough to make the next layoutIfNeeded solve again; no
    // setNeedsLayout call is needed.
    wish->setConstant(50);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), Rect(50, 0, 100, 100));
}

// Counts layout passes, to see the cycle settle.
class CountingView : public View {
  public:
    using View::View;
    // The base method is not called: this override does nothing but count.
    void layoutSubviews() override { ++layouts; }
    int layouts = 0;
};

TEST(LayoutEngine, TheLayoutCycleSettlesAndReactsToConstantChanges) {
    auto window = Window::create({0, 0, 200, 200});
    auto parent = make<CountingView>(Rect{0, 0, 200, 200});
    window->addSubview(parent);
    auto child = make<CountingView>(Rect{});
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(child);
    auto width = make(child, A::width, nullptr, A::notAnAttribute, 0, 50);
    install(parent,
            {width, make(child, A::height, nullptr, A::notAnAttribute, 0, 20),
             make(child, A::centerX, parent, A::centerX, 1, 0), make(child, A::top, parent, A::top, 1, 0)});
    window->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(75, 0, 50, 20));
    // The first layout may take more than one pass per view, so later checks compare with these
    // counts and not with a fixed number.
    const int parentLayouts = parent->layouts, childLayouts = child->layouts;
    EXPECT_GE(childLayouts, 1);

    window->layoutIfNeeded();  // nothing changed: nothing runs
    EXPECT_EQ(parent->layouts, parentLayouts);
    EXPECT_EQ(child->layouts, childLayouts);

    width->setConstant(100);
    window->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(50, 0, 100, 20));
    // One changed constant costs the child exactly one more pass. Its x also moves, from (200 -
    // 50) / 2 = 75 to (200 - 100) / 2 = 50.
    EXPECT_EQ(child->layouts, childLayouts + 1);
    window->layoutIfNeeded();
    EXPECT_EQ(child->layouts, childLayouts + 1);
}

TEST(LayoutEngine, DropsConstraintsOfAViewThatLeftTheTree) {
    auto window = Window::create({0, 0, 200, 200});
    auto v = addView(window, "popup");
    LayoutConstraint::activate(LayoutConstraint::constraints("|[v]|", {}, {{"v", v}}));
    LayoutConstraint::activate(LayoutConstraint::constraints("V:|[v]|", {}, {{"v", v}}));
    // Each format pins two edges, so two of them give four constraints. They relate the popup to
    // the window, which makes the window their common ancestor.
    EXPECT_EQ(window->constraints().size(), 4u);
    window->layoutIfNeeded();
    EXPECT_EQ(v->frame(), Rect(0, 0, 200, 200));
    // Taken before the removal, because the window's list is expected to be empty afterwards and
    // the constraint's own state still has to be checked.
    const auto first = window->constraints().front();

    v->removeFromSuperview();
    window->layoutIfNeeded();
    EXPECT_TRUE(window->constraints().empty());
    EXPECT_FALSE(first->isActive());
}

TEST(LayoutEngine, ActivationInstallsOnTheClosestCommonAncestor) {
    auto root = View::create({0, 0, 100, 100});
    auto a = addView(root, "a"), b = addView(root, "b");
    auto inner = addView(a, "inner");
    auto across = make(inner, A::left, b, A::left, 1, 0);
    auto alone = make(inner, A::width, nullptr, A::notAnAttribute, 0, 5);
    LayoutConstraint::activate({across, alone});
    // Inner sits inside a, and b is a's sibling, so root is the closest view that contains both. A
    // constraint on a single view goes on that view itself.
    EXPECT_EQ(across->installedOn(), root);
    EXPECT_EQ(alone->installedOn(), inner);
    across->setActive(false);
    EXPECT_FALSE(across->isActive());
    EXPECT_TRUE(root->constraints().empty());
}

TEST(LayoutEngine, FittingSizeHugsTheIntrinsicSizeOfContent) {
    ScopedTextMeasurer measurer(std::make_shared<FixedAdvanceTextMeasurer>(0.5, 1.2));
    auto cell = View::create({0, 0, 320, 44});
    auto label = make<Label>(Rect{});
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(Font::systemFont(10));
    label->setText("abcd");
    cell->addSubview(label);
    install(cell, LayoutConstraint::constraints("|-15-[l]-15-|", {}, {{"l", label}}));
    install(cell, LayoutConstraint::constraints("V:|-5-[l]-5-|", {}, {{"l", label}}));
    // Four characters at 10 points measure 4 * 5 = 20 by 12. The margins add 30 and 10, giving 50
    // x 22, and the cell's present 320 x 44 plays no part.
    EXPECT_EQ(LayoutEngine::fittingSize(*cell), Size(50, 22));
    EXPECT_EQ(cell->frame(), Rect(0, 0, 320, 44));  // measuring moves nothing

    cell->layoutIfNeeded();
    // In a real pass the cell's frame is the fixed input, so the label stretches beyond its
    // intrinsic size: 320 - 30 = 290 and 44 - 10 = 34.
    EXPECT_EQ(label->frame(), Rect(15, 5, 290, 34));
}

// A refused constraint ends the process. EXPECT_DEATH runs each statement in a child process and
// matches the text against its error output, so the messages are part of what is tested.
TEST(LayoutConstraintDeathTest, RefusesInvalidPairings) {
    auto root = View::create({0, 0, 10, 10});
    auto v = addView(root, "v");
    // Left is a horizontal position and top a vertical one, so no equation may join them. The next
    // case fails because a position needs another view to be measured from, unlike a width.
    EXPECT_DEATH(make(v, A::left, root, A::top, 1, 0), "invalid pairing of layout attributes left and top");
    EXPECT_DEATH(make(v, A::left, nullptr, A::notAnAttribute, 0, 3),
                 "location attribute left equal to a constant");
    EXPECT_DEATH(LayoutConstraint::constraints("H:|[v0]", {}, {}), "v0 is not a key in the views dictionary");
}

}  // namespace
}  // namespace tarvo::ui
