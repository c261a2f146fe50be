/*
 * Checks that a text field adds its right view to the hierarchy or takes it out as the view mode
 * and editing state require, with mode changes checked after a layout pass.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/ui/TextField.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

TEST(TextFieldRightViewTest, TheRightViewShowsAsItsModeSaysAtTheRightEnd) {
    testing::UiTestScope scope;
    auto field = TextField::create({0, 0, 200, 44});
    auto logo = View::create({0, 0, 30, 20});
    field->setRightView(logo);
    auto window = testing::showInWindow(field);

    // Never by default.
    field->layoutIfNeeded();
    EXPECT_EQ(logo->superview(), nullptr);
    EXPECT_EQ(field->rightViewRect(), Rect::zero());

    field->setRightViewMode(TextFieldViewMode::always);
    field->layoutIfNeeded();
    EXPECT_EQ(logo->superview(), field);
    // Flush with the right edge and centred vertically: 200 - 30 = 170 and (44 - 20) / 2 = 12.
    EXPECT_EQ(logo->frame(), (Rect{170, 12, 30, 20}));

    field->setRightViewMode(TextFieldViewMode::whileEditing);
    field->layoutIfNeeded();
    EXPECT_EQ(logo->superview(), nullptr);
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    EXPECT_EQ(logo->superview(), field);

    // Replacing the view takes the old one out.
    auto other = View::create({0, 0, 10, 10});
    field->setRightView(other);
    // Checked before any layout: the old view leaves at once, while the new one gets its frame in
    // the next pass.
    EXPECT_EQ(logo->superview(), nullptr);
    field->layoutIfNeeded();
    EXPECT_EQ(other->frame(), (Rect{190, 17, 10, 10}));
    field->setRightView(nullptr);
    EXPECT_EQ(other->superview(), nullptr);
    EXPECT_EQ(field->clearButtonMode, TextFieldViewMode::never);
}

}  // namespace
}  // namespace tarvo::ui
