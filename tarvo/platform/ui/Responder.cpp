/*
 * Takes a single step along the responder chain, so a caller reaches the end by passing each
 * result back in until none comes.
 */
#include "tarvo/platform/ui/Responder.h"

#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

std::optional<Responder> nextResponder(const Responder& responder) {
    if (const auto* view = std::get_if<std::shared_ptr<View>>(&responder)) {
        if (!*view) return std::nullopt;
        // Asked before the superview, or a root view's controller would be skipped.
        if (auto controller = (*view)->owningViewController()) return Responder{controller};
        if (auto superview = (*view)->superview()) return Responder{superview};
        return std::nullopt;
    }
    const auto& controller = std::get<std::shared_ptr<ViewController>>(responder);
    if (!controller) return std::nullopt;
    // With no view, or a view without a superview, the controller hierarchy below decides.
    if (auto view = controller->viewIfLoaded()) {
        if (auto superview = view->superview()) return Responder{superview};
    }
    if (auto parent = controller->parent()) return Responder{parent};
    if (auto presenting = controller->presentingViewController()) return Responder{presenting};
    return std::nullopt;
}

}  // namespace tarvo::ui
