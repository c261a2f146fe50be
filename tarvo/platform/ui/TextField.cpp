/*
 * Runs a text field: editing, focus, an optional view at the right edge, measuring and drawing.
 * Typing, pasting and deleting all end in replace, which asks the delegate, changes the text,
 * moves the caret and then tells listeners. Ranges and the caret count UTF-16 units while the text
 * is held as UTF-8 bytes, so offsets are converted before bytes are touched. Gaining or losing
 * first responder flips the editing flag, which together with the view mode decides whether the
 * right view shows; layout then adds or removes it, and drawing narrows the text to leave room.
 */
#include "tarvo/platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/ReplacingTextRange.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

namespace {

// Limits a range to a text of `length` UTF-16 units. The location is cut first, so the unsigned
// subtraction that follows cannot wrap. With length 5, {3, 10} becomes {3, 2} and {9, 1} becomes
// the empty range {5, 0}.
TextRange clampRange(TextRange range, std::size_t length) {
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    return range;
}

void post(const std::string& name, const TextField* field) {
    foundation::NotificationCenter::defaultCenter().post(name, field);
}

}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
    // draw paints a border, text and caret but no background, so whatever lies behind the field
    // has to show through.
    setOpaque(false);
    setContentVerticalAlignment(ContentVerticalAlignment::center);
}

// Replaces the whole text from code and puts the caret at its end. Unlike replace, it asks no
// delegate and sends neither the editing-changed action nor the notification.
void TextField::setText(std::string text) {
    requireMainThread("TextField::setText");
    text_ = std::move(text);
    selection_ = {text16::length(text_), 0};
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    requireMainThread("TextField::setPlaceholder");
    placeholder_ = std::move(placeholder);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    requireMainThread("TextField::setFont");
    if (font == font_) return;
    font_ = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    requireMainThread("TextField::setTextColor");
    // Colour does not affect measuring, so a change needs a redraw but no new intrinsic size.
    if (color == textColor_) return;
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    requireMainThread("TextField::setTextAlignment");
    if (alignment == alignment_) return;
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    requireMainThread("TextField::setBorderStyle");
    if (style == borderStyle_) return;
    borderStyle_ = style;
    // The border sets the padding: going from no border to any other style adds 14 to the width
    // and 16 to the height.
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    requireMainThread("TextField::setSecureTextEntry");
    if (secure == secure_) return;
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange range) {
    requireMainThread("TextField::setSelectedRange");
    selection_ = clampRange(range, text16::length(text_));
}

// Every user-style edit comes through here. Returns false when the field is disabled or the
// delegate refuses, and the text then stays as this method found it. Replacing {1, 3} of "hello"
// with "i" gives "hio" and leaves the caret at 2.
bool TextField::replace(TextRange range, const std::string& replacement) {
    requireMainThread("TextField::replace");
    if (!isEnabled()) return false;
    // Holds the field for the whole call, since the delegate or an action handler may release the
    // last outside reference. It requires the field to be owned by a shared pointer.
    auto self = shared_from_this();
    range = clampRange(range, text16::length(text_));
    if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, range, replacement)) return false;
    // Cut again: the delegate may have rewritten the text while allowing the change.
    text_ = replacingTextRange(text_, range, replacement);
    selection_ = {range.location + text16::length(replacement), 0};
    // Replacing nothing with nothing counts as accepted, but listeners are not told because the
    // text is the same.
    if (range.length == 0 && replacement.empty()) return true;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
    // Text and caret are already up to date here, so handlers that read the field see the finished
    // edit.
    sendActions(ControlEvent::editingChanged);
    post(textDidChangeNotification, this);
    return true;
}

// Tells whether a keyboard could produce this one character. The pads accept only single-byte
// ASCII characters, so digits of other scripts are rejected; keyboards not listed accept
// everything.
bool TextField::keyboardHasKey(KeyboardType keyboard, const std::string& character) {
    const bool digit = character.size() == 1 && character[0] >= '0' && character[0] <= '9';
    switch (keyboard) {
        case KeyboardType::numberPad:
            return digit;
        case KeyboardType::decimalPad:
            return digit || character == ".";
        case KeyboardType::phonePad:
            return digit || (character.size() == 1 &&
                             std::string_view("+*#").find(character[0]) != std::string_view::npos);
        default:
            return true;
    }
}

// Enters the text one code point at a time, as separate edits: the delegate can accept some
// characters and refuse others, and each accepted one moves the caret for the next. Characters the
// keyboard lacks are skipped without asking the delegate.
void TextField::type(const std::string& text) {
    requireMainThread("TextField::type");
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The minimum keeps a multi-byte sequence that is cut off at the end of the input from
        // reading past it.
        const std::size_t n = std::min(text.size() - i, text16::sequenceLength(lead));
        const std::string character = text.substr(i, n);
        if (keyboardHasKey(keyboardType, character)) replace(selection_, character);
        i += n;
    }
}

// Inserts the text as one edit, so the delegate is asked once, and the keyboard type does not
// filter it.
bool TextField::paste(const std::string& text) {
    requireMainThread("TextField::paste");
    return replace(selection_, text);
}

bool TextField::deleteBackward() {
    requireMainThread("TextField::deleteBackward");
    if (!isEnabled()) return false;
    if (selection_.length > 0) return replace(selection_, "");
    if (selection_.location == 0) {
        auto self = shared_from_this();
        // At the very start there is nothing to delete, yet the delegate still hears of the key
        // press. Its answer is ignored because no change would follow.
        if (auto d = delegate()) d->shouldChangeCharacters(*this, {0, 0}, "");
        return false;
    }
    // The code point before the insertion point: two UTF-16 units for one outside the basic plane.
    std::size_t at = text16::byteOffset(text_, selection_.location);
    std::size_t start = at;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. After one ASCII letter
    // and a four-byte character the caret is at unit 3 and byte 5; the walk stops at byte 1, the
    // difference is 4, and so the range {1, 2} is removed.
    do {
        --start;
    } while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80);
    const std::size_t units = at - start == 4 ? 2 : 1;
    return replace({selection_.location - units, units}, "");
}

void TextField::pressReturn() {
    requireMainThread("TextField::pressReturn");
    auto self = shared_from_this();
    if (auto d = delegate()) d->textFieldShouldReturn(*this);
    sendActions(ControlEvent::editingDidEndOnExit);
}

// Takes the keyboard, returning true at once if the field already has it. It needs a window, and
// this field's delegate is asked before the current responder is told to resign, so a refusal
// leaves the other one undisturbed.
bool TextField::becomeFirstResponder() {
    requireMainThread("TextField::becomeFirstResponder");
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = shared_from_this();
    auto w = window();
    if (!w) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // The current first responder must let go first.
    if (auto current = w->firstResponder(); current && current != self && !current->resignFirstResponder())
        return false;
    if (!View::becomeFirstResponder()) return false;
    // Set before the callbacks and the next layout pass, because showsRightView reads it for the
    // modes that depend on editing.
    editing_ = true;
    if (rightView_) setNeedsLayout();
    selection_ = {text16::length(text_), 0};
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    post(textDidBeginEditingNotification, this);
    return true;
}

// Gives up the keyboard unless the delegate objects. A refusal returns false before anything has
// changed, which also stops another field from taking over in becomeFirstResponder.
bool TextField::resignFirstResponder() {
    requireMainThread("TextField::resignFirstResponder");
    if (!isFirstResponder()) return View::resignFirstResponder();
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    View::resignFirstResponder();
    editing_ = false;
    if (rightView_) setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
    post(textDidEndEditingNotification, this);
    return true;
}

void TextField::touchesEnded(Point point) {
    auto self = shared_from_this();
    Control::touchesEnded(point);
    if (isEnabled() && isTouchInside()) becomeFirstResponder();
}

// Gives the text as drawn. A secure field shows one bullet per UTF-16 unit, not per code point, so
// caret positions fit the bullets unchanged; a character outside the basic plane shows as two.
std::string TextField::displayText() const {
    if (!secure_) return text_;
    std::string dots;
    for (std::size_t i = 0, n = text16::length(text_); i < n; ++i) dots += "\u2022";
    return dots;
}

void TextField::setRightView(std::shared_ptr<View> view) {
    requireMainThread("TextField::setRightView");
    if (view == rightView_) return;
    // The old view must go now, since layoutSubviews handles only the current one. The new view is
    // not added until a layout pass finds that it should show; null just clears it.
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    requireMainThread("TextField::setRightViewMode");
    if (mode == rightViewMode_) return;
    rightViewMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::showsRightView() const {
    if (!rightView_) return false;
    switch (rightViewMode_) {
        case TextFieldViewMode::never:
            return false;
        case TextFieldViewMode::whileEditing:
            return editing_;
        case TextFieldViewMode::unlessEditing:
            return !editing_;
        case TextFieldViewMode::always:
            return true;
    }
    return false;
}

// Keeps the view's own size, centres it vertically and sets it against the right padding. In
// bordered bounds 100 wide starting at 0, a view 20 wide gets x = 100 - 7 - 20 = 73. The result is
// zero while the view is hidden.
Rect TextField::rightViewRect() const {
    if (!showsRightView()) return Rect::zero();
    const Rect b = bounds();
    const Size size = rightView_->frame().size;
    return {b.maxX() - horizontalPadding() - size.width, b.minY() + (b.height() - size.height) / 2,
            size.width, size.height};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    if (!rightView_) return;
    if (showsRightView()) {
        const Rect rect = rightViewRect();
        // Frame and parent are compared first, so repeated layout passes do not set or add the
        // view again.
        if (rightView_->frame() != rect) rightView_->setFrame(rect);
        if (rightView_->superview().get() != this) addSubview(rightView_);
    } else {
        rightView_->removeFromSuperview();
    }
}

double TextField::horizontalPadding() const {
    return borderStyle_ == TextBorderStyle::none ? 0 : 7;
}

// Measures the text, or the placeholder while the text is empty, then adds padding on both sides
// and rounds up. Plain text 50.2 wide with a line height of 17 gives 65 by 33 with a border and 51
// by 17 without.
Size TextField::intrinsicContentSize() const {
    const std::string& shown = text_.empty() && placeholder_ ? *placeholder_ : text_;
    const auto& measurer = TextMeasurer::current();
    const double width = shown.empty() ? 0 : measurer.size(secure_ ? displayText() : shown, font_).width;
    const double vertical = borderStyle_ == TextBorderStyle::none ? 0 : 8;
    return {std::ceil(width + 2 * horizontalPadding()),
            std::ceil(measurer.metrics(font_).lineHeight + 2 * vertical)};
}

Size TextField::sizeThatFits(Size /*size*/) const {
    return intrinsicContentSize();
}

void TextField::draw(GraphicsContext& context, const Rect& /*rect*/) {
    const Rect b = bounds();
    if (borderStyle_ != TextBorderStyle::none) {
        // The half-point inset keeps a stroke of width 1, which is centred on its path, inside the
        // bounds.
        BezierPath border = borderStyle_ == TextBorderStyle::roundedRect
                                ? BezierPath::roundedRect(b.insetBy(0.5, 0.5), 5)
                                : BezierPath::rect(b.insetBy(0.5, 0.5));
        border.lineWidth = borderStyle_ == TextBorderStyle::line ? 1 : 0.5;
        context.setStrokeColor(borderStyle_ == TextBorderStyle::line ? Color::blackColor()
                                                                     : Color::white(0.8));
        context.stroke(border);
    }
    std::string shown = displayText();
    // Kept apart from `shown`, which may become the placeholder: the caret must be placed by the
    // real text, even when that is empty.
    const std::string typed = shown;
    Color color = textColor_;
    if (shown.empty() && placeholder_ && !placeholder_->empty()) {
        shown = *placeholder_;
        color = Color::white(0.7);
    }
    const double pad = horizontalPadding();
    const double right = showsRightView() ? rightView_->frame().width() : 0;
    // With bounds 100 wide, a border and a right view of 20, this leaves 66, so text starting at 7
    // ends at 73, where the right view begins. It stops at 0 in a field too narrow for both.
    const double textWidth = std::max(0.0, b.size.width - 2 * pad - right);
    if (!shown.empty()) {
        ParagraphStyle paragraph;
        paragraph.alignment = alignment_;
        paragraph.lineBreakMode = LineBreakMode::byClipping;
        const AttributedString text(shown, {font_, color, paragraph});
        const double height = TextMeasurer::current().size(text).height;
        context.drawText(text,
                         {b.origin.x + pad, b.origin.y + (b.size.height - height) / 2, textWidth, height}, 1);
    }
    // The insertion point of the field that holds the keyboard, in the tint colour (it does not blink).
    if (isFirstResponder()) {
        const auto& measurer = TextMeasurer::current();
        const double full = typed.empty() ? 0 : measurer.size(typed, font_).width;
        // The part before the caret is measured in its displayed form, so in a secure field the
        // offset follows the bullets.
        const std::string before = typed.substr(0, text16::byteOffset(typed, selection_.location));
        const double offset = before.empty() ? 0 : measurer.size(before, font_).width;
        double x = b.origin.x + pad;
        // Repeats the shift that alignment gives the text, so the caret stays with it. In a width
        // of 66, centred text 30 wide starts 18 in; with padding 7 and 10 of text before the
        // caret, it is drawn at 35.
        if (alignment_ == TextAlignment::center) x += (textWidth - full) / 2;
        if (alignment_ == TextAlignment::right) x += textWidth - full;
        const double lineHeight = measurer.metrics(font_).lineHeight;
        context.setFillColor(tintColor());
        context.fillRect(
            {std::round(x + offset), b.origin.y + (b.size.height - lineHeight) / 2, 2, lineHeight});
    }
}

}  // namespace tarvo::ui
