#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tarvo/platform/ui/TextField.h"

namespace tarvo {

// Filters keystrokes of an entry field: digits only when asked, and a length cap (below 1: none).
// A refused keystroke plays the alert sound and leaves the text as it was.
class CardCaptureConfigurableTextFieldDelegate : public ui::TextFieldDelegate {
  public:
    static constexpr unsigned alertSoundID = 4095;

    bool numbersOnly = false;

    long maxLength() const { return maxLength_; }
    virtual void setMaxLength(long maxLength) { maxLength_ = maxLength; }

    // The length (UTF-16 units) after the change: the current length less the whole characters the range
    // covers, plus the replacement.
    static std::size_t lengthOfString(const std::string& string, ui::TextRange range,
                                      const std::string& replacement);
    // Every character is "0" to "9"; true for "".
    static bool containsNumbersOnly(const std::string& string);
    // Characters other than "0" to "9" before the UTF-16 offset.
    static std::size_t nonDigitsInTextField(const ui::TextField& field, std::size_t offset);
    // The UTF-16 offset just after the n-th digit: 0 for n = 0, the end when there are fewer digits.
    static std::size_t positionInTextField(const ui::TextField& field, std::size_t digits);
    // The selection's start and end as digit counts; {0, 0} without a selection.
    struct DigitSelection {
        std::size_t start = 0;
        std::size_t end = 0;
        friend bool operator==(const DigitSelection&, const DigitSelection&) = default;
    };
    static DigitSelection getSelectionInTextField(const ui::TextField& field,
                                                  std::optional<ui::TextRange> selectedTextRange);
    // The field's selection while it is being edited; none otherwise.
    static std::optional<ui::TextRange> selectedTextRange(const ui::TextField& field);
    static void vibrate();

    // Scrolls the enclosing cell into view of the first scrolling ancestor.
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

  protected:
    // Whether a cap of `maxLength_` (0 or more) lets an edit from `currentLength` to `newLength` through.
    // The owner may lower the cap under the text already there (the security code's follows the card
    // type), so an edit that shortens the text always goes through.
    bool capAllows(std::size_t newLength, std::size_t currentLength) const;

    long maxLength_ = 0;
};

}  // namespace tarvo
