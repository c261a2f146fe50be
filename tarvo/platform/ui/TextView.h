#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/ScrollView.h"

namespace tarvo::ui {

// Multi-line text in a scroll view (as on the mobile framework), wrapped to the width inside
// `textContainerInset` and a 5 point line padding, drawn from the top. Editable by default; the
// library shows messages in it, so editing is only setting `text`.
class TextView : public ScrollView {
  public:
    static constexpr double defaultFontSize = 12;
    static constexpr double lineFragmentPadding = 5;

    explicit TextView(const Rect& frame = {});
    static std::shared_ptr<TextView> create(const Rect& frame = {}) { return make<TextView>(frame); }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets inset);

    bool isEditable = true;
    bool isSelectable = true;

    // The text with its attributes, as drawn.
    AttributedString attributedText() const;

    bool canBecomeFirstResponder() const override { return isEditable; }
    // Keeps the content size at the wrapped text's height.
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

  private:
    void textChanged();
    double wrapWidth(double width) const;

    std::string text_;
    Font font_ = Font::systemFont(defaultFontSize);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::natural;
    EdgeInsets inset_{8, 0, 8, 0};
};

}  // namespace tarvo::ui
