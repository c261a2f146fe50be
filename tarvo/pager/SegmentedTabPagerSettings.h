#pragma once

#include <optional>

#include "tarvo/platform/ui/Color.h"

namespace tarvo {

// The look of a segmented pager.
struct SegmentedTabPagerSettings {
    struct Style {
        // Absent: the control keeps its own tint.
        std::optional<ui::Color> segmentedControlColor;
    };

    Style style;
};

}  // namespace tarvo
