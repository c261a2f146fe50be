#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo {

void CardsController::setScrollView() {}
void CardsController::setScrollClear() {}
void CardsController::setScrollViewStepsNavigation() {}
std::shared_ptr<ui::View> CardsController::getCurrentContentView() {
    return ui::make<ui::View>();
}
void CardsController::addFieldCardNumber() {}
void CardsController::addFieldExpired() {}
void CardsController::addFieldCvv2() {}
void CardsController::addFieldName(const std::string& /*textValue*/, bool /*editable*/) {}
void CardsController::addFieldLastname(const std::string& /*textValue*/, bool /*editable*/) {}
void CardsController::addFieldDoc(const std::string& /*textValue*/, bool /*editable*/) {}
void CardsController::addFieldEmail(const std::string& /*textValue*/, bool /*editable*/) {}
void CardsController::addFieldPay(bool /*isCardNew*/) {}
void CardsController::firstPage() {}
void CardsController::nextPage() {}
void CardsController::prevPage() {}
void CardsController::btnGoNavigationLeft() {}

}  // namespace tarvo
