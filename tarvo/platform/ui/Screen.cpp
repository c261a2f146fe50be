/*
 * Answers the screen's size and scale from a value that was set, else from a table searched by the
 * current device's hardware identifier. The two settings are independent: with just the bounds
 * set, the scale still comes from the model. Nothing found in the table is kept, so each call
 * without a set value asks the device again.
 */
#include "tarvo/platform/ui/Screen.h"

#include <string>
#include <string_view>

#include "tarvo/platform/ui/Device.h"

namespace tarvo::ui {

namespace {

struct ScreenModel {
    double width, height, scale;
};

// Points and scale of the phones and tablets the library knows, by hardware identifier.
ScreenModel modelFor(const std::string& id) {
    struct Row {
        std::string_view prefix;
        ScreenModel model;
    };
    static constexpr Row rows[] = {
        {"iPhone3,", {320, 480, 2}},   {"iPhone4,", {320, 480, 2}},   {"iPhone5,", {320, 568, 2}},
        {"iPhone6,", {320, 568, 2}},   {"iPhone8,4", {320, 568, 2}},  {"iPhone7,1", {414, 736, 3}},
        {"iPhone7,2", {375, 667, 2}},  {"iPhone8,1", {375, 667, 2}},  {"iPhone8,2", {414, 736, 3}},
        {"iPhone9,1", {375, 667, 2}},  {"iPhone9,3", {375, 667, 2}},  {"iPhone9,2", {414, 736, 3}},
        {"iPhone9,4", {414, 736, 3}},  {"iPhone10,1", {375, 667, 2}}, {"iPhone10,4", {375, 667, 2}},
        {"iPhone10,2", {414, 736, 3}}, {"iPhone10,5", {414, 736, 3}}, {"iPhone10,3", {375, 812, 3}},
        {"iPhone10,6", {375, 812, 3}}, {"iPad6,7", {1024, 1366, 2}},  {"iPad6,8", {1024, 1366, 2}},
        {"iPad7,1", {1024, 1366, 2}},  {"iPad7,2", {1024, 1366, 2}},  {"iPad", {768, 1024, 2}},
        {"iPod", {320, 568, 2}},
    };
    // The first match wins, so the exact tablet rows must stay ahead of the "iPad" family row,
    // which would otherwise take them.
    for (const auto& row : rows) {
        // "iPhone9,1" names one model; "iPhone5," and "iPad" name families.
        const bool family = row.prefix.back() == ',' || row.prefix.find(',') == std::string_view::npos;
        // Models are compared whole: "iPad7,11" does not match "iPad7,1" and goes on to the "iPad"
        // row, giving 768 x 1024.
        if (family ? std::string_view(id).substr(0, row.prefix.size()) == row.prefix : id == row.prefix)
            return row.model;
    }
    return {375, 667, 2};
}

}  // namespace

Screen& Screen::main() {
    static Screen screen;  // main thread only; tests set its bounds before showing anything
    return screen;
}

Rect Screen::bounds() const {
    if (bounds_) return *bounds_;
    const auto m = modelFor(Device::current().machineIdentifier());
    return {0, 0, m.width, m.height};
}

double Screen::scale() const {
    if (scale_) return *scale_;
    return modelFor(Device::current().machineIdentifier()).scale;
}

}  // namespace tarvo::ui
