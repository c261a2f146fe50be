#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::scanCard(const std::shared_ptr<ui::Button>& /*sender*/) {}
void CardsController::resetCardFace() {}
bool CardsController::shouldChangeCharacters(ui::TextField& /*field*/, ui::TextRange /*range*/,
                                             const std::string& /*replacement*/) {
    return true;
}

}  // namespace tarvo
