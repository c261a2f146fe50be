#include "tarvo/checkout/SliderWallet.h"

#include "tarvo/platform/ui/Make.h"
#include "tarvo/widgets/BubbleTip.h"

namespace tarvo {

SliderWallet::SliderWallet()
    : viewCard(ui::make<ui::View>()),
      viewNewCard(ui::make<ui::View>()),
      uiBtnCardScan(ui::make<ui::Button>()),
      uiBtnCardClose(ui::make<ui::Button>()),
      uilabelCardCvv(ui::make<ui::Label>()),
      uilabelCardNumber(ui::make<ui::Label>()),
      uilabelCardExpired(ui::make<ui::Label>()),
      uilabelCardHolderName(ui::make<ui::Label>()),
      uiViewCardCvvHelp(ui::make<ui::View>()),
      uiimageCardType(ui::make<ui::ImageView>()),
      viewAvailableBrands(ui::make<ui::View>()),
      bubbleTip(ui::make<BubbleTip>()) {}

SliderWallet::~SliderWallet() = default;

void SliderWallet::createViewCarrousel() {}
int SliderWallet::getCurrentPageCards() {
    return 0;
}
void SliderWallet::pushScroll(ui::ScrollView& /*scrollView*/,
                              const std::function<void(bool)>& /*completion*/) {}
void SliderWallet::mappingCardFields(int /*cp*/) {}
void SliderWallet::setToolTip() {}
void SliderWallet::showToolTip(const std::shared_ptr<ui::Button>& /*sender*/) {}
void SliderWallet::deleteViewCardConfirm(const std::shared_ptr<ui::Button>& /*sender*/) {}
void SliderWallet::deleteViewCard(const std::shared_ptr<ui::Button>& /*sender*/) {}
void SliderWallet::scanCard(const std::shared_ptr<ui::Button>& /*sender*/) {}
SliderWalletBrand SliderWallet::buildBrand(const std::string& /*bin*/) {
    return {};
}
std::string SliderWallet::createFormat(const std::string& /*format*/, const std::string& cardNumber) {
    return cardNumber;
}
std::vector<CreditCardType> SliderWallet::setBrandsCodesToEnums(const std::vector<std::string>& /*brands*/) {
    return {};
}
std::vector<std::shared_ptr<ui::Image>> SliderWallet::createImagesListBrands(
    const std::vector<std::string>& /*brands*/) {
    return {};
}

std::map<std::string, double> sizeForDevice() {
    return {};
}

}  // namespace tarvo
