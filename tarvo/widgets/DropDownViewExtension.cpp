/*
 * Applies one layout format to both axes of a view, and picks the window that counts as visible.
 * Neither function keeps any state: the window is looked up afresh on each call.
 */
#include "tarvo/widgets/DropDownViewExtension.h"

#include <string>

#include "tarvo/platform/ui/Application.h"

namespace tarvo {

std::vector<std::shared_ptr<ui::LayoutConstraint>> addUniversalConstraints(
    ui::View& view, std::string_view format, const ui::LayoutMetrics& metrics,
    const ui::LayoutConstraint::Views& views) {
    std::vector<std::shared_ptr<ui::LayoutConstraint>> added;
    for (const char* axis : {"H:", "V:"}) {
        for (auto& constraint :
             ui::LayoutConstraint::constraints(std::string(axis) + std::string(format), metrics, views)) {
            view.addConstraint(constraint);
            // The view gets the constraint first, because the move leaves this pointer empty.
            added.push_back(std::move(constraint));
        }
    }
    return added;
}

std::shared_ptr<ui::Window> visibleWindow() {
    auto& application = ui::Application::shared();
    if (auto key = application.keyWindow()) return key;
    const auto windows = application.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->windowLevel == 0) return *it;
    }
    return nullptr;
}

}  // namespace tarvo
