/*
 * Renders an open list under a field button in a 320 x 240 window and compares the picture with a
 * stored PNG. The shared keyboard and appearance state is put back first, because values left by
 * another test could move or restyle the list.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/widgets/DropDown.h"
#include "tarvo/widgets/DropDownKeyboardListener.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {
namespace {

// The document list of the card form, open under its field button, with the second row chosen.
TEST(DropDownRender, AnOpenListUnderItsButtonMatchesTheReference) {
    UiTestScope scope;
    KeyboardListener::sharedInstance().isVisible = false;
    DropDown::appearance().reset();

    auto window = ui::Window::create({0, 0, 320, 240});
    window->setBackgroundColor(ui::Color::whiteColor());
    window->makeKeyAndVisible();
    auto field = ui::Button::create({20, 24, 280, 36});
    field->setTitle("Tipo de documento");
    field->setTitleColor(ui::Color::darkGrayColor());
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(ui::Color::lightGrayColor());
    field->layer().setCornerRadius(4);
    window->addSubview(field);

    auto dropDown = DropDown::create();
    dropDown->setAnchorView(field);
    dropDown->setDataSource({"DNI", "Carnet de extranjeria", "Pasaporte", "RUC"});
    dropDown->setCellHeight(30);
    // The offset counts from the anchor's top edge: 24 + 40 puts the list at y 64, 4 points below
    // the field, which ends at 24 + 36 = 60.
    dropDown->setBottomOffset({0, 40});
    dropDown->selectRow(1);
    ASSERT_TRUE(dropDown->show().canBeDisplayed);
    // Lets the entrance animation finish, so the picture holds the settled list.
    scope.advance(0.3);

    const auto image = renderView(*window);
    EXPECT_TRUE(matchesReferenceImage(*image, TARVO_WIDGETS_REFERENCE_DIR "/DropDownOpenUnderButton.png"));
    dropDown->hide();
}

}  // namespace
}  // namespace tarvo::testing
