#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::loadCards() {}
void CardsController::addSectionsOnCardDynamic(const ModelCardResult& /*card*/) {}
void CardsController::deleteApiCard(const std::shared_ptr<ui::Button>& /*sender*/,
                                    std::function<void(bool)> completion) {
    completion(false);
}
void CardsController::applyAfterDelete() {}
std::shared_ptr<CardsController> CardsController::getSelf() {
    return std::static_pointer_cast<CardsController>(shared_from_this());
}

}  // namespace tarvo
