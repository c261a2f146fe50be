#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

// Adds to `view` the constraints of "H:" + `format` and then of "V:" + `format`, and returns them.
std::vector<std::shared_ptr<ui::LayoutConstraint>> addUniversalConstraints(
    ui::View& view, std::string_view format, const ui::LayoutMetrics& metrics,
    const ui::LayoutConstraint::Views& views);

// The key window; else the last window of normal level; else none.
std::shared_ptr<ui::Window> visibleWindow();

}  // namespace tarvo
