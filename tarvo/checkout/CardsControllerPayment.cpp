#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::save(const std::shared_ptr<ui::Button>& /*button*/) {}
void CardsController::showMessageSaveCard() {}

}  // namespace tarvo
