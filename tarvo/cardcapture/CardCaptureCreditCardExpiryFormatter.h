#pragma once

#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureFormatterObject.h"

namespace tarvo {

// Expiry text "MM / YY" both ways.
class CardCaptureCreditCardExpiryFormatter {
  public:
    // Fills month and year of the card info in `object`; "Unknown object type" and false for anything else.
    bool getObjectValue(CardCaptureFormatterObject& object, const std::string& string,
                        std::string* errorDescription = nullptr) const;
    // "%02lu / %02lu" of month and year modulo 100; none for anything but a card info.
    std::optional<std::string> stringForObjectValue(const CardCaptureFormatterObject& object) const;
};

}  // namespace tarvo
