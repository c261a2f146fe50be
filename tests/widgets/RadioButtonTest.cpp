/*
 * Checks radio buttons on three levels: the geometry and colours of the icons they draw, the
 * groups that tie them together, and what selecting, tapping and highlighting change. Drawing
 * fills in missing icons and tags them as generated, and that tag later decides whether an icon
 * may be redrawn or cross-faded. Groups are set through one member and reach the others, but hold
 * them weakly, so a test must keep its buttons alive itself.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/widgets/RadioButton.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

using ui::PathElement;
using State = ui::ControlState;

class RadioButtonTest : public ::testing::Test {
  protected:
    // The black title matters to the icon tests: an icon without a colour of its own takes the
    // title's.
    std::shared_ptr<RadioButton> make(const char* title = "Opcion") {
        auto button = RadioButton::create({0, 0, 160, 30});
        button->setTitle(title);
        button->setTitleColor(ui::Color::blackColor());
        return button;
    }
    // Turns owners into plain pointers, so groups can be compared by identity and order. The
    // result does not keep the buttons alive.
    static std::vector<RadioButton*> raw(const std::vector<std::shared_ptr<RadioButton>>& buttons) {
        std::vector<RadioButton*> out;
        for (const auto& b : buttons) out.push_back(b.get());
        return out;
    }
    UiTestScope scope;
};

TEST_F(RadioButtonTest, DefaultsAndTheDrawnIconsGeometry) {
    auto button = make();
    EXPECT_EQ(button->iconSize(), 15);
    EXPECT_EQ(button->marginWidth(), 5);
    EXPECT_EQ(button->animationDuration(), 0.3);
    EXPECT_FALSE(button->isMultipleSelectionEnabled());

    // Circle: stroke 15 / 9 centred on the edge of the 15-point square; mark 7.5 in the middle.
    const double stroke = 15.0 / 9;
    auto circle = button->iconPaths(true);
    // The line is centred on its path, so the oval is inset by half a stroke (0.83) and its side
    // is 15 - 1.67 = 13.33. The outer edge then just touches the 15-point square.
    EXPECT_EQ(circle.outline.elements(),
              ui::BezierPath::oval({stroke / 2, stroke / 2, 15 - stroke, 15 - stroke}).elements());
    EXPECT_DOUBLE_EQ(circle.outline.lineWidth, stroke);
    ASSERT_TRUE(circle.mark);
    EXPECT_EQ(circle.mark->elements(), ui::BezierPath::oval({3.75, 3.75, 7.5, 7.5}).elements());
    EXPECT_FALSE(button->iconPaths(false).mark);

    button->setIconSquare(true);
    button->setIconStrokeWidth(2);
    button->setIndicatorSize(5);
    auto square = button->iconPaths(true);
    // A stroke of 2 insets the corners by 1, giving 1 and 15 - 1 = 14.
    EXPECT_EQ(square.outline.elements(),
              (std::vector<PathElement>{PathElement::moveTo({1, 1}), PathElement::lineTo({14, 1}),
                                        PathElement::lineTo({14, 14}), PathElement::lineTo({1, 14}),
                                        PathElement::closePath()}));
    EXPECT_EQ(square.outline.lineWidth, 2);
    // The mark is centred: (15 - 5) / 2 = 5.
    EXPECT_EQ(square.mark->elements().front(), PathElement::moveTo({5, 5}));
    EXPECT_EQ(square.mark->bounds(), (ui::Rect{5, 5, 5, 5}));
}

TEST_F(RadioButtonTest, IconsTakeTheirColoursAndAreMarkedAsGenerated) {
    auto button = make();
    button->setTitleColor(ui::Color::rgba(0, 0, 1), State::selected);
    EXPECT_EQ(button->iconPaths(false).outlineColor, ui::Color::blackColor());
    // The selected icon falls back to the pressed-while-selected colour, settled from the selected one.
    EXPECT_EQ(button->iconPaths(true).outlineColor, ui::Color::rgba(0, 0, 1));
    // Explicit icon and mark colours take precedence over those derived from the title.
    button->setIconColor(ui::Color::redColor());
    button->setIndicatorColor(ui::Color::rgba(0, 1, 0));
    auto paths = button->iconPaths(true);
    EXPECT_EQ(paths.outlineColor, ui::Color::redColor());
    EXPECT_EQ(paths.markColor, ui::Color::rgba(0, 1, 0));

    button->setIconSquare(true);
    auto icon = button->drawIconWithSelection(true);
    EXPECT_EQ(icon->accessibilityIdentifier(), "Generated Icon");
    EXPECT_EQ(icon->size(), (ui::Size{15, 15}));
    // Pixels are addressed in device units, so positions in points are multiplied by the icon's
    // scale.
    const double s = icon->scale();
    // The outline's corner in red, the mark's middle in green, clear between them.
    EXPECT_EQ(icon->pixel(int(0.5 * s), int(0.5 * s)).red, 1);
    EXPECT_EQ(icon->pixel(int(7.5 * s), int(7.5 * s)), ui::Color::rgba(0, 1, 0));
    // The outline ends at 1.67 and the mark begins at 3.75, so 2.5 falls in the gap.
    EXPECT_EQ(icon->pixel(int(2.5 * s), int(7.5 * s)).alpha, 0);
}

TEST_F(RadioButtonTest, DrawingSuppliesIconsButKeepsTheCallersOwn) {
    auto button = make();
    auto window = showInWindow(button);
    renderView(*button);
    ASSERT_TRUE(button->icon());
    ASSERT_TRUE(button->iconSelected());
    EXPECT_EQ(button->image(State::normal), button->icon());
    EXPECT_EQ(button->image(State::selected), button->iconSelected());
    EXPECT_EQ(button->image(State::selected | State::highlighted), button->iconSelected());
    // Icon first, then the title 5 points after it.
    EXPECT_EQ(button->titleEdgeInsets(), (ui::EdgeInsets{0, 5, 0, 0}));
    EXPECT_EQ(button->imageView()->frame().size, (ui::Size{15, 15}));

    // Generated icons are drawn again at each draw; a supplied one stays.
    auto first = button->icon();
    auto own = button->drawIconWithSelection(false);
    // The identifier is what tells a generated icon from a supplied one. Clearing it makes this
    // drawn icon count as the caller's own, so the next draw keeps it.
    own->setAccessibilityIdentifier("");
    button->setIconSelected(own);
    renderView(*button);
    EXPECT_NE(button->icon(), first);
    EXPECT_EQ(button->iconSelected(), own);

    button->setIconOnRight(true);
    button->drawButton();
    // The icon moves to the right edge, 160 - 15 = 145. The title shifts left by the icon's 15
    // points and keeps 5 + 15 = 20 free on its right.
    EXPECT_EQ(button->imageEdgeInsets(), (ui::EdgeInsets{0, 160 - 15, 0, 0}));
    EXPECT_EQ(button->titleEdgeInsets(), (ui::EdgeInsets{0, -15, 0, 5 + 15}));
}

TEST_F(RadioButtonTest, GroupsGiveEveryMemberTheOthers) {
    auto a = make("a"), b = make("b"), c = make("c");
    a->setOtherButtons({b, c});
    EXPECT_EQ(raw(a->otherButtons()), (std::vector<RadioButton*>{b.get(), c.get()}));
    // Setting the group on one button gives each other member its own list, without itself and
    // with the caller last.
    EXPECT_EQ(raw(b->otherButtons()), (std::vector<RadioButton*>{c.get(), a.get()}));
    EXPECT_EQ(raw(c->otherButtons()), (std::vector<RadioButton*>{b.get(), a.get()}));
    // The flag is shared by all radio buttons and marks a group change in progress. It must be
    // down again once the call returns, or later changes would be taken for part of this one.
    EXPECT_FALSE(RadioButton::isGroupModifing());

    // Group-wide values reach every member.
    b->setMultipleSelectionEnabled(true);
    c->setAnimationDuration(0);
    for (const auto& member : {a, b, c}) {
        EXPECT_TRUE(member->isMultipleSelectionEnabled());
        EXPECT_EQ(member->animationDuration(), 0);
    }
}

TEST_F(RadioButtonTest, AGroupHoldingItselfOrRepeatsIsCleanedUp) {
    auto a = make("a"), b = make("b");
    // The button itself, the second b and the null are dropped, which leaves {b}.
    a->setOtherButtons({a, b, b, nullptr});
    EXPECT_EQ(raw(a->otherButtons()), (std::vector<RadioButton*>{b.get()}));
    EXPECT_EQ(raw(b->otherButtons()), (std::vector<RadioButton*>{a.get()}));
}

TEST_F(RadioButtonTest, GroupsDoNotKeepTheirMembersAlive) {
    auto a = make("a");
    std::weak_ptr<RadioButton> gone;
    {
        auto b = make("b"), c = make("c");
        a->setOtherButtons({b, c});
        // A weak reference, so that watching b does not keep it alive past the block.
        gone = b;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(a->otherButtons().empty());
    a->setSelected(true);  // a group whose members went away is a group of one
    EXPECT_EQ(a->selectedButton(), a);
}

TEST_F(RadioButtonTest, SelectingOneDeselectsTheRest) {
    auto a = make("a"), b = make("b"), c = make("c");
    a->setOtherButtons({b, c});
    b->setSelected(true);
    // Selecting c has to clear b, although the group was set up through a; a then reports c as the
    // selected button.
    c->setSelected(true);
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(a->selectedButton(), c);
    EXPECT_EQ(raw(a->selectedButtons()), (std::vector<RadioButton*>{c.get()}));
    // Only code deselects.
    c->setSelected(false);
    EXPECT_EQ(a->selectedButton(), nullptr);
}

TEST_F(RadioButtonTest, ALoneCheckBoxTogglesOnEveryTapBeforeItsOwnersAction) {
    auto box = make("Recordar Tarjeta");
    box->setIconSquare(true);
    box->setMultipleSelectionEnabled(true);
    std::vector<bool> seen;
    // Added from outside, this action must run after the button's own toggle, otherwise it would
    // read the state from before the tap.
    box->addAction([&seen](ui::Control& sender) { seen.push_back(sender.isSelected()); },
                   ui::ControlEvent::touchUpInside);
    auto window = showInWindow(box);
    tap(box);
    EXPECT_TRUE(box->isSelected());
    // With multiple selection there is no single answer, so selectedButton() is null even though
    // the box is selected; selectedButtons() has to be asked instead.
    EXPECT_EQ(box->selectedButton(), nullptr);
    EXPECT_EQ(raw(box->selectedButtons()), (std::vector<RadioButton*>{box.get()}));
    tap(box);
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(box->selectedButtons().empty());
    // The owner read the state after the button's own toggle each time.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // In code as well, every call toggles.
    box->setSelected(false);
    EXPECT_TRUE(box->isSelected());
}

TEST_F(RadioButtonTest, TheIconCrossFadesOnlyBetweenDrawnIcons) {
    auto a = make("a"), b = make("b");
    a->setOtherButtons({b});
    // Makes the generated icons first, since a fade needs a drawn icon at both ends.
    a->drawButton();
    // Looks the animation up by key at each call, so it gives null once the fade has ended.
    auto fade = [&a] {
        return std::dynamic_pointer_cast<const RadioButton::IconAnimation>(
            a->imageView()->layer().animation("icon"));
    };
    a->setSelected(true);
    ASSERT_TRUE(fade());
    EXPECT_EQ(fade()->keyPath, "contents");
    EXPECT_EQ(fade()->duration, 0.3);
    EXPECT_EQ(fade()->fromContents, a->icon());
    EXPECT_EQ(fade()->toContents, a->iconSelected());
    // Past the 0.3 seconds of the fade, after which it is gone from the layer.
    scope.advance(0.5);
    EXPECT_FALSE(fade());
    a->setSelected(true);  // no change: no fade
    EXPECT_FALSE(fade());

    auto own = a->drawIconWithSelection(false);
    // Without the identifier the icon counts as supplied. One supplied icon is enough to prevent
    // the fade, although the selected icon is still a drawn one.
    own->setAccessibilityIdentifier("");
    a->setIcon(own);
    a->setSelected(false);
    EXPECT_FALSE(fade());
}

TEST_F(RadioButtonTest, TheSelectedAndHighlightedTitleColourComesFromTheSelectedOne) {
    auto button = make();
    button->setTitleColor(ui::Color::redColor(), State::selected);
    EXPECT_EQ(button->titleColor(State::selected | State::highlighted), ui::Color::redColor());
    EXPECT_EQ(button->titleColorIfSet(State::selected | State::highlighted), ui::Color::redColor());
    // Without a selected colour, the highlighted one.
    auto other = make();
    other->setTitleColor(ui::Color::rgba(0, 1, 0), State::highlighted);
    EXPECT_EQ(other->titleColor(State::selected | State::highlighted), ui::Color::rgba(0, 1, 0));
    // Pressing a selected button shows it.
    button->setSelected(true);
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->textColor(), ui::Color::redColor());
}

}  // namespace
}  // namespace tarvo::testing
