#pragma once

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo {

// The drop-down's default look, its cell's reuse identifier and its animation settings.
struct DropDownConstant {
    DropDownConstant() = delete;

    struct KeyPath {
        KeyPath() = delete;
    };

    struct ReusableIdentifier {
        ReusableIdentifier() = delete;
        // Also the name of the cell layout.
        static constexpr const char* DropDownCell = "DropDownCell";
    };

    struct UI {
        UI() = delete;
        static constexpr ui::Color TextColor = ui::Color::blackColor();
        static ui::Font TextFont() { return ui::Font::systemFont(15); }
        static constexpr ui::Color BackgroundColor = ui::Color::white(0.94, 1.0);
        static constexpr ui::Color SelectionBackgroundColor = ui::Color::white(0.89, 1.0);
        static constexpr ui::Color SeparatorColor = ui::Color::clearColor();
        static constexpr double CornerRadius = 2;
        static constexpr double RowHeight = 44;
        // Kept clear of the window edges and of the keyboard when placing the list.
        static constexpr double HeightPadding = 20;

        struct Shadow {
            Shadow() = delete;
            static constexpr ui::Color Color = ui::Color::darkGrayColor();
            static constexpr ui::Size Offset{0, 0};
            static constexpr double Radius = 8;
        };
    };

    struct Animation {
        Animation() = delete;
        static constexpr ui::AnimationOptions EntranceOptions =
            ui::AnimationOptions::allowUserInteraction | ui::AnimationOptions::curveEaseOut;
        static constexpr ui::AnimationOptions ExitOptions =
            ui::AnimationOptions::allowUserInteraction | ui::AnimationOptions::curveEaseIn;
        static constexpr ui::AffineTransform DownScaleTransform{0.9, 0, 0, 0.9, 0, 0};
    };
};

}  // namespace tarvo
