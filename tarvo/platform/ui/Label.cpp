/*
 * Holds text with its styling and resolves the two into one attributed string for both measuring
 * and drawing. text_ mirrors the plain string even when the text came in attributed, while
 * attributed_ keeps the runs' own attributes. Setters check the thread before touching state, then
 * either call contentChanged() or, where the size is unaffected, just ask for a redraw.
 */
#include "tarvo/platform/ui/Label.h"

#include <cmath>

#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {

namespace {

// UTF-16 code units in the UTF-8 bytes [begin, end), counted as the attributed string counts them.
std::size_t utf16Units(const std::string& s, std::size_t begin, std::size_t end) {
    return text16::length(std::string_view(s).substr(begin, end - begin));
}

}  // namespace

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::contentChanged() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Label::setText(std::optional<std::string> text) {
    requireMainThread("Label::setText");
    // Setting the same string over an attributed text is still a change, because it drops the
    // attributes.
    if (text == text_ && !attributed_) return;
    text_ = std::move(text);
    attributed_.reset();
    contentChanged();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    requireMainThread("Label::setAttributedText");
    if (text) {
        // Copied before the move below empties the argument.
        text_ = text->string();
    } else {
        text_.reset();
    }
    attributed_ = std::move(text);
    contentChanged();
}

TextAttributes Label::baseAttributes() const {
    ParagraphStyle paragraph;
    paragraph.alignment = alignment_;
    paragraph.lineBreakMode = lineBreakMode_;
    // The grey replaces textColor_ only in the result, so enabling the label again brings its
    // colour back.
    return {font_, enabled_ ? textColor_ : Color::grayColor().withAlphaComponent(0.6), paragraph};
}

std::optional<AttributedString> Label::attributedText() const {
    if (!text_) return std::nullopt;
    const TextAttributes base = baseAttributes();
    // The label's attributes first cover the whole string, so any stretch without a run of its own
    // is styled too.
    AttributedString out(*text_, base);
    if (attributed_) {
        const std::string& s = attributed_->string();
        for (const auto& run : attributed_->runs()) {
            // Runs are in UTF-8 bytes but ranges are a location and length in UTF-16 units. In
            // "héllo" the run of bytes 3 to 6 becomes location 2, length 3, as "é" takes two bytes
            // and one unit.
            const std::size_t location = utf16Units(s, 0, run.begin);
            out.setAttributes(base.merged(run.attributes), {location, utf16Units(s, run.begin, run.end)});
        }
    }
    return out;
}

void Label::setFont(const Font& font) {
    requireMainThread("Label::setFont");
    // An unchanged font must still be written over attributed text, whose runs may carry other
    // fonts.
    if (font == font_ && !attributed_) return;
    font_ = font;
    if (attributed_)
        attributed_->addAttributes({font, std::nullopt, std::nullopt}, {0, attributed_->length()});
    contentChanged();
}

void Label::setTextColor(const Color& color) {
    requireMainThread("Label::setTextColor");
    if (color == textColor_ && !attributed_) return;
    textColor_ = color;
    if (attributed_)
        attributed_->addAttributes({std::nullopt, color, std::nullopt}, {0, attributed_->length()});
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    requireMainThread("Label::setTextAlignment");
    if (alignment == alignment_ && !attributed_) return;
    alignment_ = alignment;
    if (attributed_) {
        // Keep each run's own line break mode and spacing.
        for (const auto& run : std::vector(attributed_->runs())) {
            ParagraphStyle p = run.attributes.resolvedParagraphStyle();
            p.alignment = alignment;
            const std::string& s = attributed_->string();
            attributed_->addAttributes({std::nullopt, std::nullopt, p},
                                       {utf16Units(s, 0, run.begin), utf16Units(s, run.begin, run.end)});
        }
    }
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    requireMainThread("Label::setLineBreakMode");
    if (mode == lineBreakMode_) return;
    // Unlike the alignment, this is not written into attributed_; it reaches the text through
    // baseAttributes().
    lineBreakMode_ = mode;
    contentChanged();
}

void Label::setNumberOfLines(int lines) {
    requireMainThread("Label::setNumberOfLines");
    if (lines == numberOfLines_) return;
    numberOfLines_ = lines;
    contentChanged();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    requireMainThread("Label::setPreferredMaxLayoutWidth");
    if (width == preferredMaxLayoutWidth_) return;
    preferredMaxLayoutWidth_ = width;
    contentChanged();
}

void Label::setEnabled(bool enabled) {
    requireMainThread("Label::setEnabled");
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setNeedsDisplay();
}

Size Label::measure(double maxWidth) const {
    auto text = attributedText();
    if (!text || text->empty()) return {0, 0};
    // Measures the same resolved text and line limit that draw() uses. Rounding up keeps the last
    // fraction of a point: 41.2 x 20.3 becomes 42 x 21.
    const Size s = TextMeasurer::current().size(*text, maxWidth, numberOfLines_);
    return {std::ceil(s.width), std::ceil(s.height)};
}

Size Label::intrinsicContentSize() const {
    // A single-line label ignores the preferred width and reports its full length; with 0 lines
    // and a width of 200 it is measured wrapped at 200.
    const bool wraps = numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0;
    return measure(wraps ? preferredMaxLayoutWidth_ : TextMeasurer::unlimited);
}

Size Label::sizeThatFits(Size size) const {
    const bool wraps = numberOfLines_ != 1 && size.width > 0;
    return measure(wraps ? size.width : TextMeasurer::unlimited);
}

void Label::draw(GraphicsContext& context, const Rect& /*rect*/) {
    auto text = attributedText();
    if (!text || text->empty()) return;
    // Lays out in the actual bounds, which may differ from the width used for measuring.
    context.drawTextCentred(*text, bounds(), numberOfLines_);
}

}  // namespace tarvo::ui
