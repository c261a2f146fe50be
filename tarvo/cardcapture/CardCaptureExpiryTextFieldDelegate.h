#pragma once

#include <string>

#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureCreditCardExpiryFormatter.h"

namespace tarvo {

// The expiry field: a month no greater than 12, then " / " and the year.
class CardCaptureExpiryTextFieldDelegate : public CardCaptureConfigurableTextFieldDelegate {
  public:
    CardCaptureExpiryTextFieldDelegate();

    CardCaptureCreditCardExpiryFormatter formatter;
    // A deletion is pending: it stands unformatted until the next insertion.
    bool backspacing = false;

    // The field's text for these digits: "0" before a month digit above 1, " / " after the month.
    static std::string formattedDigits(std::string digits);
    // Reformats unless a deletion is pending; true when it reformatted.
    bool cleanupTextField(ui::TextField& field);

    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                const std::string& replacement) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
};

}  // namespace tarvo
