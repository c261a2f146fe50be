#pragma once

#include <limits>
#include <memory>
#include <string>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

// Measures text. The process-wide measurer is Pango's; a test that needs exact widths installs a
// FixedAdvanceTextMeasurer for its duration (ScopedTextMeasurer). Drawing always uses Pango.
class TextMeasurer {
  public:
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    virtual ~TextMeasurer() = default;

    // Size of `text` wrapped at `maxWidth` (unlimited: one line per paragraph), counting at most
    // `numberOfLines` lines (0: all). An empty text measures zero.
    virtual Size size(const AttributedString& text, double maxWidth = unlimited,
                      int numberOfLines = 0) const = 0;
    virtual FontMetrics metrics(const Font& font) const = 0;

    Size size(const std::string& text, const Font& font, double maxWidth = unlimited,
              int numberOfLines = 0) const;
    // The platform's boundingRect(with: (maxWidth, unlimited)): origin zero, fractional size.
    Rect boundingRect(const AttributedString& text, double maxWidth = unlimited) const;
    Rect boundingRect(const std::string& text, const Font& font, double maxWidth = unlimited) const;

    static const TextMeasurer& current();
    // Installs `measurer` (none: Pango's again) and returns the one it replaces. Main thread only.
    static std::shared_ptr<const TextMeasurer> setCurrent(std::shared_ptr<const TextMeasurer> measurer);
};

// Real measurement with Pango on DejaVu, at 1 point = 1 unit.
class PangoTextMeasurer final : public TextMeasurer {
  public:
    using TextMeasurer::size;
    Size size(const AttributedString& text, double maxWidth = unlimited,
              int numberOfLines = 0) const override;
    FontMetrics metrics(const Font& font) const override;
};

// Every character advances `advance` x the font's point size and every line is `lineHeight` x the
// largest point size of the text; words wrap at blanks (a word wider than a line breaks anywhere).
class FixedAdvanceTextMeasurer final : public TextMeasurer {
  public:
    explicit FixedAdvanceTextMeasurer(double advance = 0.5, double lineHeight = 1.2)
        : advance_(advance), lineHeight_(lineHeight) {}
    using TextMeasurer::size;
    Size size(const AttributedString& text, double maxWidth = unlimited,
              int numberOfLines = 0) const override;
    FontMetrics metrics(const Font& font) const override;

  private:
    double advance_;
    double lineHeight_;
};

// Installs a measurer for the lifetime of the scope.
class ScopedTextMeasurer {
  public:
    explicit ScopedTextMeasurer(std::shared_ptr<const TextMeasurer> measurer)
        : previous_(TextMeasurer::setCurrent(std::move(measurer))) {}
    ~ScopedTextMeasurer() { TextMeasurer::setCurrent(previous_); }
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

  private:
    std::shared_ptr<const TextMeasurer> previous_;
};

}  // namespace tarvo::ui
