#pragma once

#include <optional>

#include "tarvo/pager/ButtonBarAlignment.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"

namespace tarvo {

// The look of a button-bar pager. Strip-level fields are applied once when the view loads; the per-tab
// fields (item font, colours, margin, fill) are read afresh whenever a tab is configured or measured.
struct ButtonBarTabPagerSettings {
    struct Style {
        // Strip level. An absent value keeps the strip's (or its layout's) own.
        std::optional<ui::Color> buttonBarBackgroundColor;
        std::optional<double> buttonBarMinimumInteritemSpacing;
        std::optional<double> buttonBarMinimumLineSpacing;
        std::optional<double> buttonBarLeftContentInset;
        std::optional<double> buttonBarRightContentInset;
        ui::Color selectedBarBackgroundColor = ui::Color::blackColor();
        double selectedBarHeight = 5;
        SelectedBarVerticalAlignment selectedBarVerticalAlignment = SelectedBarVerticalAlignment::bottom;

        // Per tab.
        std::optional<ui::Color> buttonBarItemBackgroundColor;
        ui::Font buttonBarItemFont = ui::Font::systemFont(18);
        double buttonBarItemLeftRightMargin = 8;
        std::optional<ui::Color> buttonBarItemTitleColor;
        bool buttonBarItemsShouldFillAvailableWidth = true;

        // Height of a strip the pager builds itself; absent means 44.
        std::optional<double> buttonBarHeight;

        // The same flag under its historical misspelt name.
        bool buttonBarItemsShouldFillAvailiableWidth() const {
            return buttonBarItemsShouldFillAvailableWidth;
        }
        void setButtonBarItemsShouldFillAvailiableWidth(bool fill) {
            buttonBarItemsShouldFillAvailableWidth = fill;
        }
    };

    Style style;
};

}  // namespace tarvo
