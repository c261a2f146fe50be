#pragma once

#include <string>

#include "tarvo/cardcapture/CardCaptureConfigurableTextFieldDelegate.h"

namespace tarvo {

// The postal code field: at most 20 characters.
class CardCapturePostalCodeTextFieldDelegate : public CardCaptureConfigurableTextFieldDelegate {
  public:
    CardCapturePostalCodeTextFieldDelegate();
    // Non-empty.
    static bool isValidPostalCode(const std::string& postalCode);
};

}  // namespace tarvo
