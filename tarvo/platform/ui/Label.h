#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

// Read-only text. Plain text takes the label's font, colour, alignment and line break mode; an
// attributed text keeps its own attributes where it has them and takes the label's elsewhere, and
// setting the font, colour or alignment afterwards applies to all of it (as on the mobile framework).
// Ignores touches by default; draws itself, vertically centred in its bounds.
class Label : public View {
  public:
    static constexpr double defaultFontSize = 17;

    explicit Label(const Rect& frame = {});
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return make<Label>(frame); }

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    // The text with every attribute resolved; none without text.
    std::optional<AttributedString> attributedText() const;
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // The width at which a multi-line label wraps for its intrinsic size (0: it does not wrap).
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The measured text, rounded up to whole points; (0, 0) without text.
    Size intrinsicContentSize() const override;
    // The size the text takes wrapped at `size.width` (multi-line labels only).
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

  private:
    void contentChanged();
    TextAttributes baseAttributes() const;
    Size measure(double maxWidth) const;

    std::optional<std::string> text_;
    std::optional<AttributedString> attributed_;  // set when the text came in attributed
    Font font_ = Font::systemFont(defaultFontSize);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::natural;
    LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
    int numberOfLines_ = 1;
    double preferredMaxLayoutWidth_ = 0;
    bool enabled_ = true;
};

}  // namespace tarvo::ui
