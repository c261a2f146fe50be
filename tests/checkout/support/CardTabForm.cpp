/*
 * Hosts a card tab on its own in a window and looks through the subviews it builds. The
 * constructor loads the tab's view, hands over the steps scroll view and fills in the order's
 * values; a test changes what it needs before it calls buildStepFields.
 */
#include "tests/checkout/support/CardTabForm.h"

#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo::testing {

CardTabForm::CardTabForm(std::shared_ptr<CardsController> madeTab) : tab(std::move(madeTab)) {
    root = tab->view();
    root->setFrame({0, 0, 375, 667});
    steps = ui::ScrollView::create({40, 200, kStepsWidth, kStepsHeight});
    root->addSubview(steps);
    // The tab has to hold this scroll view before buildStepFields works on it.
    tab->setScrollViewSteps(steps);
    window = showInWindow(root);

    tab->arrowsColor = "#F78E1E";
    tab->fieldsKeysColor = "#403D3B";
    tab->fieldsValuesColor = "#1F1F1F";
    tab->colorPayBackButton = "#0A6EBD";
    tab->amount = "349.90";
    tab->enabledWallet = true;
    tab->businessService = TypeBusinessService::ecommerce;
    tab->statusHolderName = StatusField::editable;
    tab->statusEmail = StatusField::editable;
    tab->statusHolderNameValueName = "Ana";
    tab->statusHolderNameValueLastname = "Quispe";
    tab->statusHolderNameValueEmail = "ana@tienda.pe";
    tab->statusHolderNameEditable = true;
    tab->statusEmailEditable = true;
}

void buildStepFields(CardsController& tab) {
    tab.setScrollView();
    tab.setScrollClear();
    tab.createFieldsScrollSteps();
    tab.setScrollViewStepsNavigation();
}

// Looks at direct subviews only, in their order, and needs a non-null view.
std::shared_ptr<ui::View> childWithTag(const std::shared_ptr<ui::View>& view, int tag) {
    for (const auto& sub : view->subviews())
        if (sub->tag() == tag) return sub;
    return nullptr;
}

// A null view counts as having no spinner, so the result of a childWithTag lookup that found
// nothing can be passed in.
bool hasSpinner(const std::shared_ptr<ui::View>& view) {
    if (!view) return false;
    for (const auto& subview : view->subviews()) {
        if (std::dynamic_pointer_cast<ui::ActivityIndicator>(subview)) return true;
    }
    return false;
}

}  // namespace tarvo::testing
