#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::setConstrains() {}

}  // namespace tarvo
