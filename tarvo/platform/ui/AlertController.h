#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };
enum class AlertControllerStyle { actionSheet, alert };

class AlertAction {
  public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> create(std::optional<std::string> title, AlertActionStyle style,
                                               Handler handler = {}) {
        auto action = std::make_shared<AlertAction>();
        action->title = std::move(title);
        action->style = style;
        action->handler = std::move(handler);
        return action;
    }
    std::optional<std::string> title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    Handler handler;
    bool isEnabled = true;
};

// An alert with a title, a message and actions. It is presented over its presenter (which gets no
// disappear callbacks); choosing an action dismisses it and then runs the action's handler.
class AlertController : public ViewController {
  public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle style);
    static std::shared_ptr<AlertController> create(std::optional<std::string> title,
                                                   std::optional<std::string> message,
                                                   AlertControllerStyle style = AlertControllerStyle::alert) {
        return make<AlertController>(std::move(title), std::move(message), style);
    }

    std::optional<std::string> message;
    AlertControllerStyle preferredStyle() const { return style_; }
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction;

    // What a user's tap on the button titled `title` does: the alert is dismissed without animation
    // and the handler runs once the dismissal is over (the next run-loop pass). False when no enabled
    // action has that title.
    bool triggerAction(const std::string& title);

    void loadView() override;

  private:
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
};

}  // namespace tarvo::ui
