#pragma once

#include <string>
#include <variant>

#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"

namespace tarvo {

// What a card-capture formatter turns text into and back: a card info, a plain string, or anything else
// (monostate), which the formatters refuse.
using CardCaptureFormatterObject = std::variant<std::monostate, std::string, CardCaptureCreditCardInfo>;

}  // namespace tarvo
