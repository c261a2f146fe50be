/*
 * Builds an alert's state and answers a chosen title by dismissing the alert and then running the
 * matching action's handler.
 */
#include "tarvo/platform/ui/AlertController.h"

#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : message(std::move(message)), style_(style) {
    if (title) setTitle(std::move(title));
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (action) actions_.push_back(std::move(action));
}

bool AlertController::triggerAction(const std::string& title) {
    for (auto& action : actions_) {
        // Disabled actions are passed over, so a later enabled one with the same title can still
        // match; an action without a title never does.
        if (!action->isEnabled || action->title != title) continue;
        // This copy keeps the action alive until the deferred handler has run, even if the
        // controller is gone by then.
        auto chosen = action;
        dismiss(false, [chosen] {
            if (chosen->handler) chosen->handler(*chosen);
        });
        return true;
    }
    return false;
}

void AlertController::loadView() {
    // A dimmed backdrop; the box itself is drawn by whoever renders alerts.
    auto backdrop = View::create(Screen::main().bounds());
    backdrop->setBackgroundColor(Color::blackColor().withAlphaComponent(0.4));
    setView(backdrop);
}

}  // namespace tarvo::ui
