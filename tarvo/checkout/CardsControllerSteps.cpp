#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::btnGoNavigationRight() {}
void CardsController::triggerEditableFields() {}
void CardsController::removeFieldPayPlansCuotas() {}
void CardsController::hiddenPlanes(bool /*hidden*/) {}

}  // namespace tarvo
