/*
 * Shows wrapped text in a scroll view whose content height follows the text. Changes to text, font
 * or inset ask for layout and drawing; layout measures through `sizeThatFits` and stores the
 * result as the content size. Measuring and drawing share `attributedText` and `wrapWidth`, which
 * keeps the two in step.
 */
#include "tarvo/platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setOpaque(false);
    setBackgroundColor(Color::whiteColor());
}

void TextView::textChanged() {
    setNeedsLayout();
    setNeedsDisplay();
}

void TextView::setText(std::string text) {
    requireMainThread("TextView::setText");
    if (text == text_) return;
    text_ = std::move(text);
    textChanged();
}

void TextView::setFont(const Font& font) {
    requireMainThread("TextView::setFont");
    if (font == font_) return;
    font_ = font;
    textChanged();
}

void TextView::setTextColor(const Color& color) {
    requireMainThread("TextView::setTextColor");
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    requireMainThread("TextView::setTextAlignment");
    if (alignment == alignment_) return;
    alignment_ = alignment;
    // Alignment moves text within its lines but leaves the height alone, so no layout is needed.
    setNeedsDisplay();
}

void TextView::setTextContainerInset(EdgeInsets inset) {
    requireMainThread("TextView::setTextContainerInset");
    if (inset == inset_) return;
    inset_ = inset;
    textChanged();
}

AttributedString TextView::attributedText() const {
    ParagraphStyle paragraph;
    paragraph.alignment = alignment_;
    return AttributedString(text_, {font_, textColor_, paragraph});
}

double TextView::wrapWidth(double width) const {
    // Clamped because a narrow view would give a negative width; with the default inset a width of
    // 100 leaves 90.
    return std::max(0.0, width - inset_.left - inset_.right - 2 * lineFragmentPadding);
}

Size TextView::sizeThatFits(Size size) const {
    const double width = size.width > 0 ? size.width : bounds().size.width;
    // The measurer gives zero for an empty text, so one line height stands in for it.
    const Size text = text_.empty() ? Size{0, TextMeasurer::current().metrics(font_).lineHeight}
                                    : TextMeasurer::current().size(attributedText(), wrapWidth(width));
    return {width, std::ceil(text.height + inset_.top + inset_.bottom)};
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The height of 0 is ignored: `sizeThatFits` reads only the width.
    const Size fit = sizeThatFits({bounds().size.width, 0});
    setContentSize({bounds().size.width, fit.height});
}

void TextView::draw(GraphicsContext& context, const Rect& /*rect*/) {
    if (text_.empty()) return;
    const Rect b = bounds();
    const double x = inset_.left + lineFragmentPadding;
    context.drawText(attributedText(), {x, inset_.top, wrapWidth(b.size.width), TextMeasurer::unlimited});
}

}  // namespace tarvo::ui
