#pragma once

#include <memory>
#include <optional>
#include <variant>

namespace tarvo::ui {

class View;
class ViewController;

// Something on the responder chain: a view or a view controller.
using Responder = std::variant<std::shared_ptr<View>, std::shared_ptr<ViewController>>;

// The next responder, as on the platform: a controller's root view hands on to the controller, any other
// view to its superview; a controller to its view's superview, else to its parent, else to the controller
// that presents it. None at the end of the chain (a window, or a controller nothing holds).
std::optional<Responder> nextResponder(const Responder& responder);

}  // namespace tarvo::ui
