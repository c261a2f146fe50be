#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tarvo {

// One read of a card by a camera: the digits, where each digit stood and the expiry.
class CardCaptureReadCardInfo {
  public:
    std::string numbers;
    std::vector<double> xOffsets;
    unsigned long yOffset = 0;
    unsigned long expiryMonth = 0;
    unsigned long expiryYear = 0;
    bool isFlipped = false;

    // Fills everything but `isFlipped`.
    static std::shared_ptr<CardCaptureReadCardInfo> cardInfoWithNumber(std::string number,
                                                                       std::vector<double> xOffsets,
                                                                       unsigned long yOffset,
                                                                       unsigned long expiryMonth,
                                                                       unsigned long expiryYear) {
        auto info = std::make_shared<CardCaptureReadCardInfo>();
        info->numbers = std::move(number);
        info->xOffsets = std::move(xOffsets);
        info->yOffset = yOffset;
        info->expiryMonth = expiryMonth;
        info->expiryYear = expiryYear;
        return info;
    }
};

}  // namespace tarvo
