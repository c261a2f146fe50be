/*
 * Lets the shopper fill in the card number with the camera. scanCard presents the capture screen
 * with this controller as its delegate; the screen answers through userDidProvideCreditCardInfo or
 * userDidCancelPaymentViewController, and both dismiss it. A captured number picks the brand,
 * which in turn sets the number's format and the look of the card, and focus returns to the form
 * only after the dismissal has finished. The helpers at the top turn the scan's values into log
 * text.
 */
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"

namespace tarvo {

namespace {

const char* const kScanBanner =
    "============================== SCAN CARD INFO ==================================";

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describe(const SliderWalletBrand& brand) {
    std::ostringstream out;
    out << "SliderWalletBrand(code: " << quoted(brand.code) << ", name: " << quoted(brand.name)
        << ", image: " << quoted(brand.image) << ", color: " << quoted(brand.color)
        << ", colorFields: " << quoted(brand.colorFields) << ", cardFormat: " << quoted(brand.cardFormat)
        << ", cardLenght: [";
    // The separator goes before each length but the first, so 15 and 16 print as [15, 16].
    for (std::size_t i = 0; i < brand.cardLenght.size(); ++i) out << (i ? ", " : "") << brand.cardLenght[i];
    out << "])";
    return out.str();
}

// Only the size is written, never the picture, which may show the card.
std::string describe(const std::shared_ptr<ui::Image>& image) {
    if (!image) return "nil";
    std::ostringstream out;
    out << "Image(" << image->size().width << " x " << image->size().height << ")";
    return out.str();
}

std::string captureTypeName(CardCaptureCreditCardType type) {
    switch (type) {
        case CardCaptureCreditCardTypeUnrecognized:
            return "unrecognized";
        case CardCaptureCreditCardTypeAmbiguous:
            return "ambiguous";
        case CardCaptureCreditCardTypeAmex:
            return "amex";
        case CardCaptureCreditCardTypeJCB:
            return "JCB";
        case CardCaptureCreditCardTypeVisa:
            return "visa";
        case CardCaptureCreditCardTypeMastercard:
            return "mastercard";
        case CardCaptureCreditCardTypeDiscover:
            return "discover";
        // Catches raw values outside the listed cases, so the function returns a name for whatever
        // the scanner reports.
        default:
            return "unknown";
    }
}

std::string lowercased(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string orNil(const std::optional<std::string>& text) {
    return text ? *text : "nil";
}

// A security code is never logged, only whether there was one.
std::string maskedCode(const std::optional<std::string>& code) {
    // Keeps three cases apart in the log: no code gives "nil", an empty one gives empty text, and
    // a present one gives the same fixed mask whatever its length.
    if (!code) return "nil";
    return code->empty() ? "" : std::string(foundation::kMaskedValue);
}

}  // namespace

void CardsController::scanCard(const std::shared_ptr<ui::Button>& /*sender*/) {
    std::shared_ptr<CardCapturePaymentViewController> capture;
    try {
        capture = CardCapturePaymentViewController::create(
            std::static_pointer_cast<CardsController>(shared_from_this()));
    } catch (const CardCaptureException& e) {
        // A host built without the capture screen's registrations: the camera button does nothing.
        foundation::log("scanCard.Fail", e.what());
        return;
    }
    // Creation can also end without a screen and without an exception; there is then nothing to
    // present.
    if (!capture) return;
    // Number only: the other rows would come back unused.
    capture->setCollectCardholderName(false);
    capture->setHideCardCaptureLogo(true);
    capture->setCollectCVV(false);
    capture->setCollectExpiry(false);
    capture->setDisableManualEntryButtons(true);
    capture->modalPresentationStyle = ui::ModalPresentationStyle::currentContext;
    present(capture, true);
}

void CardsController::userDidCancelPaymentViewController(
    const std::shared_ptr<CardCapturePaymentViewController>& /*paymentViewController*/) {
    // Weak, so a controller released while the screen slides away is not kept alive just to
    // restore focus.
    std::weak_ptr<CardsController> weakSelf = std::static_pointer_cast<CardsController>(shared_from_this());
    dismiss(true, [weakSelf] {
        auto self = weakSelf.lock();
        // Focus goes back to the field that was active before the scan. On the pay step
        // whatFieldSelected is null, so no keyboard comes up there.
        if (self && self->whatFieldSelected) self->whatFieldSelected->becomeFirstResponder();
    });
}

void CardsController::userDidProvideCreditCardInfo(
    const CardCaptureCreditCardInfo& cardInfo,
    const std::shared_ptr<CardCapturePaymentViewController>& /*paymentViewController*/) {
    std::weak_ptr<CardsController> weakSelf = std::static_pointer_cast<CardsController>(shared_from_this());
    const std::string& cardNumber = cardInfo.cardNumber();
    if (cardNumber.empty()) {
        // Nothing to write: the form and the face stay as they were.
        dismiss(true);
        return;
    }
    auto wallet = sliderWallet();
    // The brand is looked up from the bare digits and then supplies the pattern for grouping them,
    // so this has to come before createFormat.
    const SliderWalletBrand brand = wallet->buildBrand(cardNumber);
    const std::string formatted = wallet->createFormat(brand.cardFormat, cardNumber);
    const NumberFontSizes sizes = getSizesNumberByDevice();
    // Written directly: the captured number has been checked by the capture screen, not by the filter.
    if (wallet->uilabelCardNumber) wallet->uilabelCardNumber->setText(formatted);
    txtCardNumber->setText(formatted);
    // Sized by the count of captured digits, not by the formatted text: sixteen digits in four
    // groups make 19 characters, yet 16 is passed.
    applyCardNumberFont(cardNumber.size(), sizes);
    // A brand with an empty code was not recognised; the type is then unset rather than kept as an
    // empty string, which also clears the type of an earlier number.
    cardTypeName = brand.code.empty() ? std::nullopt : std::optional<std::string>(brand.code);
    applyBrandAppearance(brand);

    foundation::log(kScanBanner);
    foundation::log("_settingBrand: ", describe(brand));
    foundation::log("cardInfo:", cardInfo.description());
    foundation::log("cardInfoExpiryYear:", cardInfo.expiryYear());
    foundation::log("cardInfoImage:", describe(cardInfo.cardImage()));
    foundation::log("cardInfoCardTypeRawValue:", cardInfo.cardType());
    foundation::log("cardInfoType:", captureTypeName(cardInfo.cardType()));
    foundation::log("cardInfoNumber:", foundation::maskedCardNumber(cardNumber));
    foundation::log("cardInfoRedacterNumber:", lowercased(cardInfo.redactedCardNumber()));
    foundation::log("cardInfoDescription:", cardInfo.description());
    foundation::log(kScanBanner);

    // The form is touched only once the capture screen is gone. The steps return to the first page
    // before the number field takes focus, so that the focused field is the one on show.
    dismiss(true, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->firstPage();
        auto wallet = self->sliderWallet();
        // The row of accepted brands gives way to the single brand image, as the number is now
        // known.
        if (wallet->viewAvailableBrands) wallet->viewAvailableBrands->setHidden(true);
        if (wallet->uiimageCardType) wallet->uiimageCardType->setHidden(false);
        self->txtCardNumber->becomeFirstResponder();
        self->whatFieldSelected = self->txtCardNumber;
    });
}

void CardsController::cardCaptureView(const std::shared_ptr<CardCaptureView>& /*cardCaptureView*/,
                                      const std::optional<CardCaptureCreditCardInfo>& cardInfo) {
    // This callback only writes to the log. The form is filled by userDidProvideCreditCardInfo, so
    // a scan that arrives here changes no field.
    if (!cardInfo) {
        foundation::log("err scan");
        return;
    }
    foundation::log(orNil(cardInfo->cardholderName()));
    foundation::log(foundation::maskedCardNumber(cardInfo->cardNumber()));
    foundation::log(cardInfo->redactedCardNumber());
    foundation::log(cardInfo->expiryYear());
    foundation::log(cardInfo->expiryMonth());
    foundation::log(maskedCode(cardInfo->cvv()));
}

}  // namespace tarvo
