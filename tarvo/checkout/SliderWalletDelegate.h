/*
 * Lets the carousel hand card deletion, the step after a deletion and card scanning to another
 * object, with a deletion's outcome coming back through a bool callback.
 */
#pragma once

#include <functional>
#include <memory>

namespace tarvo {

namespace ui {
class Button;
}
class CardsController;

// The carousel's link back to the card tab.
class SliderWalletDelegate {
  public:
    virtual ~SliderWalletDelegate() = default;
    virtual void deleteApiCard(const std::shared_ptr<ui::Button>& sender,
                               std::function<void(bool)> completion) = 0;
    virtual void applyAfterDelete() = 0;
    virtual void scanCard(const std::shared_ptr<ui::Button>& sender) = 0;
    virtual std::shared_ptr<CardsController> getSelf() = 0;
};

}  // namespace tarvo
