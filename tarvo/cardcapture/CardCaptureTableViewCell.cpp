/*
 * Supplies lookup tables of label sizes and colours by cell style, and builds fonts from them. The
 * one-argument font methods look up the size for the style and hand it to the two-argument ones,
 * which share a single helper that chooses by system version. Nothing is stored, so each call
 * works from its arguments and the system version alone.
 */
#include "tarvo/cardcapture/CardCaptureTableViewCell.h"

#include "tarvo/cardcapture/CardCaptureMacros.h"

namespace tarvo {

namespace {
constexpr const char* kBodyTextStyle = "UICTFontTextStyleBody";
// The platform's dark text colour is black.
constexpr ui::Color kDarkTextColor = ui::Color::blackColor();

ui::Font fontOfSize(double size) {
    // From version 7 on, the sizes in the tables below have no effect on the fonts; they matter
    // only to callers that read them directly.
    if (CardCaptureMacros::deviceSystemMajorVersion() >= 7)
        return ui::Font::preferredFontForTextStyle(kBodyTextStyle);
    return ui::Font::systemFont(size);
}
}  // namespace

// An unknown style gives 0 rather than an error, so callers should check before using it as a
// size.
double CardCaptureTableViewCell::defaultTextLabelFontSizeForCellStyle(long cellStyle) {
    switch (cellStyle) {
        case 0:
            return 20;
        case 1:
        case 3:
            return 18;
        case 2:
            return 12;
        default:
            return 0;
    }
}

// Style 0 falls to the default and gives 0, as the platform's default cell has no detail label.
double CardCaptureTableViewCell::defaultDetailTextLabelFontSizeForCellStyle(long cellStyle) {
    switch (cellStyle) {
        case 1:
        case 2:
            return 18;
        case 3:
            return 14;
        default:
            return 0;
    }
}

// Style 2 shares the dark grey of the default branch with unknown styles.
ui::Color CardCaptureTableViewCell::defaultTextLabelColorForCellStyle(long cellStyle) {
    switch (cellStyle) {
        case 0:
        case 1:
        case 3:
            return ui::Color::white(0);
        default:
            return ui::Color::darkGrayColor();
    }
}

ui::Color CardCaptureTableViewCell::defaultDetailTextLabelColorForCellStyle(long cellStyle) {
    switch (cellStyle) {
        case 1:
            return ui::Color::rgba(0.22, 0.33, 0.53);
        case 2:
            return ui::Color::white(0);
        case 3:
            return ui::Color::rgba(0.5, 0.5, 0.5);
        default:
            return kDarkTextColor;
    }
}

// The style is not used; only the size can influence the result.
ui::Font CardCaptureTableViewCell::defaultTextLabelFontForCellStyle(long /*cellStyle*/, double fontSize) {
    return fontOfSize(fontSize);
}

ui::Font CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(long /*cellStyle*/,
                                                                          double fontSize) {
    return fontOfSize(fontSize);
}

// For style 3 the size is 18, so below version 7 the result is the system font at 18.
ui::Font CardCaptureTableViewCell::defaultTextLabelFontForCellStyle(long cellStyle) {
    return defaultTextLabelFontForCellStyle(cellStyle, defaultTextLabelFontSizeForCellStyle(cellStyle));
}

ui::Font CardCaptureTableViewCell::defaultDetailTextLabelFontForCellStyle(long cellStyle) {
    return defaultDetailTextLabelFontForCellStyle(cellStyle,
                                                  defaultDetailTextLabelFontSizeForCellStyle(cellStyle));
}

}  // namespace tarvo
