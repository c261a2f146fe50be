#pragma once

#include <optional>

#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

// The main screen: bounds in points and scale, by the device model of `Device::current()`
// (a 375 x 667 phone at scale 2 when the model is unknown). Tests may set either.
class Screen {
  public:
    static Screen& main();

    Rect bounds() const;
    double scale() const;
    void setBounds(std::optional<Rect> bounds) { bounds_ = bounds; }
    void setScale(std::optional<double> scale) { scale_ = scale; }
    // Back to the device model's values.
    void reset() {
        bounds_.reset();
        scale_.reset();
    }

  private:
    Screen() = default;
    std::optional<Rect> bounds_;
    std::optional<double> scale_;
};

}  // namespace tarvo::ui
