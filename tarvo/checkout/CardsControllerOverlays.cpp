#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::viewDidLoad() {}
void CardsController::showLoadingPayment() {}
void CardsController::removeLoadingPayment() {}
void CardsController::createLoadingPayment(const std::string& /*message*/) {}
void CardsController::createLoadingFields() {}
void CardsController::createLoadingCardAdd() {}
void CardsController::createLoadingCardList() {}
void CardsController::createLoadingCardDelete() {}
void CardsController::createViewThanks(bool /*onSuccess*/, const std::string& /*message*/) {}
void CardsController::btnFinishGoToMerchant() {}

}  // namespace tarvo
