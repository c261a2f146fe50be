#pragma once

// The card tab alone, as the form tests drive it: its view 375 x 667 in a key window with a steps scroll
// view of kStepsWidth x kStepsHeight at (40, 200), and the order's settings the form reads set as the
// start-up would set them (wallet on, e-commerce, holder "Ana Quispe" <ana@tienda.pe> editable). Each
// test then sets what it needs differently.
//
//     testing::CardTabForm form(ui::make<CardsController>());
//     form.tab->statusDocument = StatusField::visible;
//     testing::buildStepFields(*form.tab);
//     form.tab->addSectionsOnCardNew();

#include <memory>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::testing {

inline constexpr double kStepsWidth = 295;
inline constexpr double kStepsHeight = 300;

struct CardTabForm {
    explicit CardTabForm(std::shared_ptr<CardsController> tab);

    std::shared_ptr<CardsController> tab;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::ScrollView> steps;
    std::shared_ptr<ui::Window> window;
};

// The start-up's order of building the steps: scroll view, clear, fields, arrows.
void buildStepFields(CardsController& tab);

// The first subview of `view` with `tag` (a step's row, a step of the row); none when there is none.
std::shared_ptr<ui::View> childWithTag(const std::shared_ptr<ui::View>& view, int tag);

// Whether `view` shows an activity indicator among its own subviews (a button waiting for a reply).
bool hasSpinner(const std::shared_ptr<ui::View>& view);

}  // namespace tarvo::testing
