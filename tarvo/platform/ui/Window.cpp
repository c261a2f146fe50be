#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

void Window::setSafeAreaInsets(EdgeInsets insets) {
    if (insets == safeAreaInsets_) return;
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

bool Window::makeFirstResponder(const std::shared_ptr<View>& responder) {
    auto current = firstResponder();
    if (current == responder) return true;
    firstResponder_ = responder;
    return true;
}

}  // namespace tarvo::ui
