#include "tarvo/checkout/CardsController.h"

namespace tarvo {

bool CardsController::shouldChangeCharacters(ui::TextField& /*field*/, ui::TextRange /*range*/,
                                             const std::string& /*replacement*/) {
    return true;
}

}  // namespace tarvo
