#pragma once

#include <optional>

#include "tarvo/platform/ui/Color.h"

namespace tarvo {

// The look of a bar pager.
struct BarTabPagerSettings {
    struct Style {
        // Absent colours keep the band's (or its selected bar's) own.
        std::optional<ui::Color> barBackgroundColor;
        std::optional<ui::Color> selectedBarBackgroundColor;
        // Height of a band the pager builds itself.
        double barHeight = 5;
    };

    Style style;
};

}  // namespace tarvo
