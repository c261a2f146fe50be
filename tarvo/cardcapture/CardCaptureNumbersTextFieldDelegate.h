#pragma once

#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureCreditCardNumberFormatter.h"

namespace tarvo {

// The card number field: caps the length by the number's type and groups the digits as they come.
class CardCaptureNumbersTextFieldDelegate : public CardCaptureConfigurableTextFieldDelegate {
  public:
    CardCaptureNumbersTextFieldDelegate();

    CardCaptureCreditCardNumberFormatter formatter;

    // Reformats the text, keeping the selection after the same digits. Always true.
    bool cleanupTextField(ui::TextField& field);

    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                const std::string& replacement) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
};

}  // namespace tarvo
