/*
 * Paints the card preview. resetCardFace puts back the placeholder texts, the black background and
 * white text, while applyBrandAppearance swaps in the image and colours of a brand; both use the
 * same helpers for the text and icon colour. flipCardFace runs the flip and sets
 * makeInititalReverseCard, which stays true until the next reset. The wallet itself must exist,
 * but its labels, brand image and scan button may be null and are then skipped.
 */
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/FlipTransition.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/DeviceType.h"

namespace tarvo {

namespace {

// The camera icon takes the face's text colour: its image becomes a template painted in the tint.
// A button without an image view keeps its icon as it is.
void tintCameraIcon(const std::shared_ptr<ui::Button>& button, const ui::Color& color) {
    if (!button) return;
    auto imageView = button->imageView();
    if (!imageView) return;
    if (auto image = imageView->image()) {
        imageView->setImage(image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
    }
    imageView->setTintColor(color);
}

void setFaceTextColor(SliderWallet& wallet, const ui::Color& color) {
    for (const auto& label : {wallet.uilabelCardNumber, wallet.uilabelCardCvv, wallet.uilabelCardExpired,
                              wallet.uilabelCardHolderName}) {
        if (label) label->setTextColor(color);
    }
}

void setLabelText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label) label->setText(std::move(text));
}

}  // namespace

CardsController::NumberFontSizes CardsController::getSizesNumberByDevice() {
    switch (DeviceType::type()) {
        case Model::iPhone5:
        case Model::iPhone5S:
        case Model::iPhoneSE:
            // The small models get a pair four points apart, as does the default, so the step
            // between the two number sizes is the same on both.
            return {15.5, 11.5};
        default:
            return {21.5, 17.5};
    }
}

void CardsController::applyCardNumberFont(std::size_t digitCount, const NumberFontSizes& sizes) {
    auto label = sliderWallet()->uilabelCardNumber;
    if (!label) return;
    // Sixteen digits still use withSizeCardNumber; the seventeenth switches the label to
    // withSizeCardNumberLess.
    const double size = digitCount < 17 ? sizes.withSizeCardNumber : sizes.withSizeCardNumberLess;
    label->setFont(label->font().withSize(size));
}

void CardsController::resetCardFace() {
    auto wallet = sliderWallet();
    makeInititalReverseCard = false;
    if (wallet->viewCard) wallet->viewCard->setBackgroundColor(colorFromHexString("#000000"));
    setLabelText(wallet->uilabelCardNumber, "Número de tarjeta");
    setLabelText(wallet->uilabelCardExpired, "MM/YY");
    setLabelText(wallet->uilabelCardCvv, "CVC2");
    setLabelText(wallet->uilabelCardHolderName, "");
    // The brand image gives way to viewAvailableBrands here. applyBrandAppearance changes neither
    // hidden flag, so showing the image of a recognised brand has to be done outside it.
    if (wallet->uiimageCardType) wallet->uiimageCardType->setHidden(true);
    if (wallet->viewAvailableBrands) wallet->viewAvailableBrands->setHidden(false);
    cardTypeName.reset();
    if (wallet->uiimageCardType) wallet->uiimageCardType->setImage(nullptr);
    const auto white = colorFromHexString("#fff");
    setFaceTextColor(*wallet, white);
    tintCameraIcon(wallet->uiBtnCardScan, white);
}

void CardsController::flipCardFace() {
    auto card = sliderWallet()->viewCard;
    flipTransition(card, card, false);
    flipTransition(card, card, true);
    makeInititalReverseCard = true;
}

void CardsController::applyBrandAppearance(const SliderWalletBrand& brand) {
    auto wallet = sliderWallet();
    if (wallet->uiimageCardType) {
        // An empty image name clears the picture without a lookup, so the image of the previous
        // brand can't stay on a card painted in the new colours.
        wallet->uiimageCardType->setImage(
            brand.image.empty() ? nullptr : ui::Image::named(brand.image, foundation::Bundle::library()));
    }
    if (wallet->viewCard) wallet->viewCard->setBackgroundColor(colorFromHexString(brand.color));
    // One parsed colour serves the labels and the camera icon, so they stay alike on the brand's
    // background.
    const auto textColor = colorFromHexString(brand.colorFields);
    setFaceTextColor(*wallet, textColor);
    tintCameraIcon(wallet->uiBtnCardScan, textColor);
}

}  // namespace tarvo
