#pragma once

#include <memory>
#include <string>

#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::testing {

// Every character (code point) is `advance` points wide and a line is `lineHeight` high, whatever the
// font, so width boundaries can be tested exactly.
class FixedAdvanceMeasurer final : public ui::TextMeasurer {
  public:
    FixedAdvanceMeasurer(double advance = 10, double lineHeight = 20)
        : advance_(advance), lineHeight_(lineHeight) {}
    using ui::TextMeasurer::size;
    ui::Size size(const ui::AttributedString& text, double /*maxWidth*/ = unlimited,
                  int /*numberOfLines*/ = 0) const override {
        std::size_t count = 0;
        for (unsigned char c : text.string())
            if ((c & 0xC0) != 0x80) ++count;
        if (count == 0) return {0, 0};
        return {advance_ * static_cast<double>(count), lineHeight_};
    }
    ui::FontMetrics metrics(const ui::Font&) const override {
        return {lineHeight_ * 0.8, -lineHeight_ * 0.2, lineHeight_};
    }

  private:
    double advance_;
    double lineHeight_;
};

// Installs a fixed-advance measurer while it lives.
class FixedAdvanceMeasurerScope {
  public:
    explicit FixedAdvanceMeasurerScope(double advance = 10, double lineHeight = 20)
        : previous_(
              ui::TextMeasurer::setCurrent(std::make_shared<FixedAdvanceMeasurer>(advance, lineHeight))) {}
    ~FixedAdvanceMeasurerScope() { ui::TextMeasurer::setCurrent(previous_); }
    FixedAdvanceMeasurerScope(const FixedAdvanceMeasurerScope&) = delete;
    FixedAdvanceMeasurerScope& operator=(const FixedAdvanceMeasurerScope&) = delete;

  private:
    std::shared_ptr<const ui::TextMeasurer> previous_;
};

}  // namespace tarvo::testing
