#pragma once

#include <string>

#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"

namespace tarvo {

// The security code field: digits, at most 4.
class CardCaptureCVVTextFieldDelegate : public CardCaptureConfigurableTextFieldDelegate {
  public:
    CardCaptureCVVTextFieldDelegate();
    // Any value outside 1 to 4 stores 4.
    void setMaxLength(long maxLength) override;
    // The type's code length for a recognised number, else at least 3 characters.
    static bool isValidCVV(const std::string& cvv, const std::string& cardNumber);
};

}  // namespace tarvo
