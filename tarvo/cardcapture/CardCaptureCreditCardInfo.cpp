/*
 * Holds the parts of the card record that go beyond plain storage: masking the number, capping the
 * month, describing and copying the record, and looking up a type's name or logo. The card type is
 * not stored; cardType works it out from the current number on each call, so it cannot lag behind
 * a changed number. description builds on cardType and redactedCardNumber, while the two static
 * lookups need no record.
 */
#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"

#include <algorithm>

#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"
#include "tarvo/platform/ui/AttributedString.h"

namespace tarvo {

std::string CardCaptureCreditCardInfo::redactedCardNumber() const {
    // Counted in characters as the platform counts them (UTF-16 units), so a stray character never
    // splits a multi-byte sequence.
    const std::size_t length = ui::text16::length(cardNumber_);
    // Must come before the loop: the length is unsigned, so subtracting 4 from a shorter one would
    // wrap to a huge count.
    if (length < 4) return cardNumber_;
    std::string redacted;
    // Sixteen characters give twelve bullets and then the last four.
    for (std::size_t i = 0; i < length - 4; ++i) redacted += "\u2022";
    redacted += cardNumber_.substr(ui::text16::byteOffset(cardNumber_, length - 4));
    return redacted;
}

// Only the upper end is capped: 13 becomes 12, while 0 is kept and means that no month is set.
void CardCaptureCreditCardInfo::setExpiryMonth(unsigned long month) {
    expiryMonth_ = std::min(month, 12UL);
}

CardCaptureCreditCardType CardCaptureCreditCardInfo::cardType() const {
    return CardCaptureCreditCardNumber::cardTypeForCardNumber(cardNumber_);
}

std::string CardCaptureCreditCardInfo::description() const {
    const auto nonEmpty = [](const std::optional<std::string>& value) { return value && !value->empty(); };
    std::string text = "{";
    // Fixed to English, so the text does not vary with the user's language.
    text.append(displayStringForCardType(cardType(), "en"))
        .append(" ")
        .append(redactedCardNumber())
        .append("; expiry: ")
        .append(std::to_string(expiryMonth_))
        .append("/")
        .append(std::to_string(expiryYear_));
    // The security code is never written out, only that there is one.
    if (nonEmpty(cvv_)) text += "; cvv: ***";
    if (nonEmpty(postalCode_)) text += "; postal code: " + *postalCode_;
    if (nonEmpty(cardholderName_)) text += "; cardholder name: " + *cardholderName_;
    return text + "}";
}

CardCaptureCreditCardInfo CardCaptureCreditCardInfo::copy() const {
    // The month passes through its cap unchanged, being at most 12 already. A property added to
    // the class must be added here too, or copies lose it.
    CardCaptureCreditCardInfo other;
    other.setCardNumber(cardNumber_);
    other.setExpiryMonth(expiryMonth_);
    other.setExpiryYear(expiryYear_);
    other.setCvv(cvv_);
    other.setPostalCode(postalCode_);
    other.setCardholderName(cardholderName_);
    other.setScanned(scanned_);
    // Images never change once made, so the copy shares the pixels.
    other.setCardImage(cardImage_);
    return other;
}

std::string CardCaptureCreditCardInfo::displayStringForCardType(CardCaptureCreditCardType type,
                                                                const std::string& languageOrLocale) {
    const char* key = nullptr;
    switch (type) {
        case CardCaptureCreditCardTypeAmex:
            key = "cardtype_americanexpress";
            break;
        case CardCaptureCreditCardTypeVisa:
            key = "cardtype_visa";
            break;
        case CardCaptureCreditCardTypeMastercard:
            key = "cardtype_mastercard";
            break;
        case CardCaptureCreditCardTypeDiscover:
            key = "cardtype_discover";
            break;
        case CardCaptureCreditCardTypeJCB:
            key = "cardtype_jcb";
            break;
        default:
            // Unrecognised and ambiguous types leave here, so the lookup never gets a null key.
            return "";
    }
    return CardCaptureLocalizedString(key, languageOrLocale);
}

std::shared_ptr<ui::Image> CardCaptureCreditCardInfo::logoForCardType(CardCaptureCreditCardType type) {
    const char* file = nullptr;
    switch (type) {
        case CardCaptureCreditCardTypeAmex:
            file = "icon_amex_large.png";
            break;
        case CardCaptureCreditCardTypeVisa:
            file = "icon_visa_large.png";
            break;
        case CardCaptureCreditCardTypeMastercard:
            file = "icon_mastercard_large.png";
            break;
        case CardCaptureCreditCardTypeDiscover:
            file = "icon_discover.png";
            break;
        case CardCaptureCreditCardTypeJCB:
            file = "icon_jcb_large.png";
            break;
        default:
            // Leaves before the archive is asked for, so a type without a logo costs no lookup.
            return nullptr;
    }
    auto bundle = CardCaptureBundle::sharedInstance();
    if (!bundle) return nullptr;
    return bundle->imageNamed(std::string("CreditCardLogos/") + file);
}

}  // namespace tarvo
