#pragma once

#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureFormatterObject.h"

namespace tarvo {

// Card number text both ways: digits in, digits in groups out.
class CardCaptureCreditCardNumberFormatter {
  public:
    // The string's digits: into the card number when `object` holds a card info, else as a string.
    // Always true.
    bool getObjectValue(CardCaptureFormatterObject& object, const std::string& string,
                        std::string* errorDescription = nullptr) const;
    // The number spaced by its type (4-4-4-4, American Express 4-6-5, others unspaced) and cut to the
    // type's length; none for anything but a string or a card info.
    std::optional<std::string> stringForObjectValue(const CardCaptureFormatterObject& object) const;
};

}  // namespace tarvo
