#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/widgets/DropDown.h"
#include "tarvo/widgets/DropDownKeyboardListener.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {

// A key window of 375 x 667 with one button as anchor, text measured at 7.5 points per character of a
// 15-point font (so a row "ABCD" fits in 15 + 4 x 7.5 + 15 = 60 points), no keyboard and no recorded
// appearance.
class DropDownFixture : public ::testing::Test {
  protected:
    DropDownFixture() {
        KeyboardListener::sharedInstance().isVisible = false;
        KeyboardListener::sharedInstance().keyboardFrame = ui::Rect::zero();
        DropDown::appearance().reset();
        window = ui::Window::create({0, 0, 375, 667});
        window->makeKeyAndVisible();
        button = ui::Button::create({20, 100, 200, 40});
        window->addSubview(button);
        settle();
    }
    ~DropDownFixture() override {
        if (auto visible = DropDown::VisibleDropDown()) visible->hide();
        DropDown::appearance().reset();
    }

    std::shared_ptr<DropDown> makeDropDown(std::vector<std::string> items) {
        auto dropDown = DropDown::create();
        dropDown->setAnchorView(button);
        dropDown->setDataSource(std::move(items));
        settle();
        return dropDown;
    }

    struct BarButtonList {
        std::shared_ptr<ui::BarButtonItem> item;
        std::shared_ptr<DropDown> dropDown;
    };

    // A list of "A", "B", "C" anchored to a bar button item of 60 x 44 at `x`, shown and settled.
    BarButtonList showUnderBarButton(double x) {
        auto item = ui::BarButtonItem::withTitle("Filtro");
        item->plainView()->setFrame({x, 0, 60, 44});
        window->addSubview(item->plainView());
        auto dropDown = DropDown::create();
        dropDown->setAnchorView(item);
        dropDown->setDataSource({"A", "B", "C"});
        dropDown->show();
        settle();
        return {item, dropDown};
    }

    static std::vector<std::string> items(int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) list.push_back("Item " + std::to_string(i));
        return list;
    }

    // The list's box and table, as the drop-down builds them.
    static std::shared_ptr<ui::View> container(const DropDown& dropDown) { return dropDown.subviews().at(1); }
    static std::shared_ptr<ui::TableView> table(const DropDown& dropDown) {
        return std::dynamic_pointer_cast<ui::TableView>(container(dropDown)->subviews().at(0));
    }
    static std::shared_ptr<ui::View> backdrop(const DropDown& dropDown) { return dropDown.subviews().at(0); }

    void settle() { foundation::RunLoop::main().runUntilIdle(); }
    // Past the show and hide animations.
    void finishAnimations() { scope.advance(0.3); }

    UiTestScope scope;
    ui::ScopedTextMeasurer measurer{std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5, 1.2)};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> button;
};

}  // namespace tarvo::testing
