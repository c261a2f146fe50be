#pragma once

#include <memory>

#include "tarvo/platform/ui/Storyboard.h"

namespace tarvo {

class CardsController;
class PayController;

// The library's storyboard, named "Checkout", with the scenes "PayController", "CardsController" and
// "SecondController". Registered once, on first use.
std::shared_ptr<ui::Storyboard> checkoutStoryboard();

// The views of the two scenes, made when the controller's view loads (each controller's `loadView`
// calls its builder): the root view, the subviews the scene holds and the outlets and actions it wires.
void buildPayControllerScene(PayController& controller);
void buildCardsControllerScene(CardsController& controller);

}  // namespace tarvo
