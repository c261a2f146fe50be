#pragma once

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"

namespace tarvo {

// The look of a navigation-title pager. The dot colours are taken once, when its page control is made;
// the title colour and fonts whenever the titles are made or placed.
struct NavTitleTabPagerSettings {
    struct Style {
        ui::Color dotColor = ui::Color::white(1, 0.4);
        ui::Color selectedDotColor = ui::Color::whiteColor();
        ui::Font portraitTitleFont = ui::Font::systemFont(18);
        ui::Font landscapeTitleFont = ui::Font::systemFont(15);
        ui::Color titleColor = ui::Color::whiteColor();
    };

    Style style;
};

}  // namespace tarvo
