#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/cardcapture/CardCaptureCreditCardType.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// The card the user entered, handed to the host. A copyable value.
class CardCaptureCreditCardInfo {
  public:
    CardCaptureCreditCardInfo() = default;

    const std::string& cardNumber() const { return cardNumber_; }
    void setCardNumber(std::string number) { cardNumber_ = std::move(number); }
    // Bullets for all but the last four characters; a number shorter than four stays as it is.
    std::string redactedCardNumber() const;

    unsigned long expiryMonth() const { return expiryMonth_; }
    // Stores at most 12.
    void setExpiryMonth(unsigned long month);
    unsigned long expiryYear() const { return expiryYear_; }
    void setExpiryYear(unsigned long year) { expiryYear_ = year; }

    const std::optional<std::string>& cvv() const { return cvv_; }
    void setCvv(std::optional<std::string> cvv) { cvv_ = std::move(cvv); }
    const std::optional<std::string>& postalCode() const { return postalCode_; }
    void setPostalCode(std::optional<std::string> code) { postalCode_ = std::move(code); }
    const std::optional<std::string>& cardholderName() const { return cardholderName_; }
    void setCardholderName(std::optional<std::string> name) { cardholderName_ = std::move(name); }

    bool scanned() const { return scanned_; }
    void setScanned(bool scanned) { scanned_ = scanned; }
    const std::shared_ptr<ui::Image>& cardImage() const { return cardImage_; }
    void setCardImage(std::shared_ptr<ui::Image> image) { cardImage_ = std::move(image); }

    CardCaptureCreditCardType cardType() const;

    // Never the full number nor the security code.
    std::string description() const;
    // A record with every property copied through its setter.
    CardCaptureCreditCardInfo copy() const;

    // The localised name of a recognised type, else "".
    static std::string displayStringForCardType(CardCaptureCreditCardType type,
                                                const std::string& languageOrLocale);
    // The type's logo from the resource archive; none for other types or when the archive is unusable.
    static std::shared_ptr<ui::Image> logoForCardType(CardCaptureCreditCardType type);

  private:
    std::string cardNumber_;
    unsigned long expiryMonth_ = 0;
    unsigned long expiryYear_ = 0;
    std::optional<std::string> cvv_;
    std::optional<std::string> postalCode_;
    std::optional<std::string> cardholderName_;
    bool scanned_ = false;
    std::shared_ptr<ui::Image> cardImage_;
};

}  // namespace tarvo
