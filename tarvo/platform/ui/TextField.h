#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/Font.h"

namespace tarvo::ui {

class TextField;

// A range of text in UTF-16 code units, as the mobile framework counts them.
using TextRange = AttributedString::Range;

// What a text field asks and tells; every method is optional.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidEndEditing(TextField& /*field*/) {}
    // Before every edit by the user: `range` (UTF-16) of the current text is to become `replacement`.
    // Returning false leaves the text as it is (the delegate may have set it itself).
    virtual bool shouldChangeCharacters(TextField& /*field*/, TextRange /*range*/,
                                        const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

enum class TextBorderStyle { none, line, bezel, roundedRect };
enum class KeyboardType {
    defaultType,
    asciiCapable,
    numbersAndPunctuation,
    url,
    numberPad,
    phonePad,
    namePhonePad,
    emailAddress,
    decimalPad,
};
enum class TextAutocorrectionType { defaultType, no, yes };
enum class TextAutocapitalizationType { none, words, sentences, allCharacters };
enum class ReturnKeyType { defaultType, go, next, done, search, send };
// When an overlay view (the clear button, the right view) shows.
enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

// One line of editable UTF-8 text. The user's edits are simulated with `replace`, `type` and
// `deleteBackward`: each asks the delegate first, applies the change only when allowed, then sends
// `editingChanged` and posts `textDidChangeNotification`. Setting `text` in code asks nobody and posts
// nothing. Editing begins and ends with first-responder status (one per window).
class TextField : public Control {
  public:
    static inline const std::string textDidBeginEditingNotification =
        "TextFieldTextDidBeginEditingNotification";
    static inline const std::string textDidChangeNotification = "TextFieldTextDidChangeNotification";
    static inline const std::string textDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";
    static constexpr double defaultFontSize = 17;

    explicit TextField(const Rect& frame = {});
    static std::shared_ptr<TextField> create(const Rect& frame = {}) { return make<TextField>(frame); }

    const std::string& text() const { return text_; }
    // Moves the insertion point to the end.
    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    KeyboardType keyboardType = KeyboardType::defaultType;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::defaultType;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::sentences;
    ReturnKeyType returnKeyType = ReturnKeyType::defaultType;
    // The clear button is not drawn here; the mode is kept for the callers that set it.
    TextFieldViewMode clearButtonMode = TextFieldViewMode::never;

    // A view at the right end of the field (keeping its size, centred vertically), shown as
    // `rightViewMode` says; the text stays left of it while it shows.
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    // Where the right view sits (zero when it does not show).
    Rect rightViewRect() const;
    void layoutSubviews() override;

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) {
        requireMainThread("TextField::setDelegate");
        delegate_ = std::move(delegate);
    }

    // The selection (the insertion point when empty), in UTF-16 code units.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    bool isEditing() const { return editing_; }

    // The user's edits; false when the field is disabled or the delegate refused. A range past the end
    // of the text is cut to it.
    bool replace(TextRange range, const std::string& replacement);
    // One edit per character (code point) at the selection, like typing on a keyboard. Only keys the
    // field's keyboard has are pressed: on a number pad a character other than "0" to "9" is not typed.
    void type(const std::string& text);
    // Replaces the selection with `text` in one edit, whatever the keyboard: the delegate sees the pasted
    // text as it is. False when the field is disabled or the delegate refused.
    bool paste(const std::string& text);
    // Whether `keyboard` has a key for the character (one code point, UTF-8).
    static bool keyboardHasKey(KeyboardType keyboard, const std::string& character);
    // Deletes the selection, else the character before the insertion point; in an empty field the
    // delegate is still asked about the empty range at 0, as on the mobile framework.
    bool deleteBackward();
    // The return key: asks the delegate, then sends `editingDidEndOnExit`.
    void pressReturn();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // A tap inside makes it the first responder.
    void touchesEnded(Point point) override;

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;

  private:
    // The text as drawn: dots for secure entry.
    std::string displayText() const;
    double horizontalPadding() const;

    std::string text_;
    std::optional<std::string> placeholder_;
    Font font_ = Font::systemFont(defaultFontSize);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::none;
    bool secure_ = false;
    bool editing_ = false;
    TextRange selection_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::never;
    bool showsRightView() const;
};

}  // namespace tarvo::ui
