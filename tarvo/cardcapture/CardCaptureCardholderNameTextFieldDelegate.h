#pragma once

#include <string>

#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"

namespace tarvo {

// The cardholder name field: at most 175 characters.
class CardCaptureCardholderNameTextFieldDelegate : public CardCaptureConfigurableTextFieldDelegate {
  public:
    CardCaptureCardholderNameTextFieldDelegate();
    // Non-empty.
    static bool isValidCardholderName(const std::string& name);
};

}  // namespace tarvo
