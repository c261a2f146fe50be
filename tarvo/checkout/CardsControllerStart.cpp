#include "tarvo/checkout/CardsController.h"

namespace tarvo {

void CardsController::viewWillAppear(bool /*animated*/) {}
void CardsController::settingsGlobalsParams() {}
void CardsController::start() {}
std::vector<std::string> CardsController::availableBrands() {
    return {};
}
void CardsController::createFieldsScrollSteps() {}
void CardsController::addSectionsOnCardNew() {}
void CardsController::addSectionsOnCardPublishStatic() {}
void CardsController::activePlanesDefault() {}
void CardsController::scrollViewDidScroll(ui::ScrollView& /*scrollView*/) {}

}  // namespace tarvo
