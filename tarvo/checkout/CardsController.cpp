/*
 * Creates the card tab's fields, buttons, lists and overlay views together with the controller, so
 * the rest of the class can use them without null checks. The carousel is the exception: it is
 * built on first request and then kept. Pointers not made here stay null until other code of the
 * class sets them.
 */
#include "tarvo/checkout/CardsController.h"

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo {

// The text is made on the first call and lives until the program ends, so the returned reference
// can be held.
const std::string& INPUTS_TINT_COLOR() {
    static const std::string color = "#F78E1E";
    return color;
}

// The help label starts as null on purpose of the list below, and the two step arrows are not made
// here, so these need a check or prior set-up before use.
CardsController::CardsController()
    : viewMessageError(ui::make<ui::TextView>()),
      viewCardCCVHelpQuestion(nullptr),
      txtCvv(ui::make<ui::TextField>()),
      txtName(ui::make<ui::TextField>()),
      txtLastname(ui::make<ui::TextField>()),
      txtEmail(ui::make<ui::TextField>()),
      txtMonthYear(ui::make<ui::TextField>()),
      txtCardNumber(ui::make<ui::TextField>()),
      txtDocumentType(ui::make<ui::TextField>()),
      txtDocumentNumber(ui::make<ui::TextField>()),
      txtPaymentType(ui::make<ui::TextField>()),
      txtDueType(ui::make<ui::TextField>()),
      btnDueType(ui::make<ui::Button>()),
      dropDownDueType(DropDown::create(ui::Rect{})),
      btnPayType(ui::make<ui::Button>()),
      dropDownPayType(DropDown::create(ui::Rect{})),
      btnDocType(ui::make<ui::Button>()),
      dropDownDocType(DropDown::create(ui::Rect{})),
      uibtnPay(ui::make<ui::Button>()),
      uiViewLoadingFields(ui::make<ui::View>()),
      idicatorViewFields(ui::make<ui::ActivityIndicator>()),
      uiViewLoadingCardAdd(ui::make<ui::View>()),
      idicatorViewCardAdd(ui::make<ui::ActivityIndicator>()),
      uiViewLoadingCardList(ui::make<ui::View>()),
      idicatorViewCardList(ui::make<ui::ActivityIndicator>()),
      uiViewLoadingCardDelete(ui::make<ui::View>()),
      idicatorViewCardDelete(ui::make<ui::ActivityIndicator>()),
      uiViewLoadingPayment(ui::make<ui::View>()),
      uiViewBackgroundPayment(ui::make<ui::View>()),
      idicatorViewPayment(ui::make<ui::ActivityIndicator>()),
      uiViewLoadingPC(ui::make<ui::View>()),
      uiViewBackgroundPC(ui::make<ui::View>()),
      idicatorViewPC(ui::make<ui::ActivityIndicator>()),
      btnRememberCard(ui::make<RadioButton>()),
      uiViewThanks(ui::make<ui::View>()),
      logoPoweredBy(ui::make<ui::ImageView>()) {}

CardsController::~CardsController() = default;

IndicatorInfo CardsController::indicatorInfo(TabPagerViewController& /*pager*/) {
    return IndicatorInfo("Tarjetas");
}

// The first call builds the carousel, and later calls return the same one. It uses
// shared_from_this, so the controller must already be owned by a shared_ptr; calling this from the
// constructor would fail.
std::shared_ptr<SliderWallet> CardsController::sliderWallet() {
    if (!sliderWallet_) {
        auto wallet = ui::make<SliderWallet>();
        wallet->setToolTip();
        // The first cast goes down from the base pointer to this class, the second up to its
        // delegate base, which the base pointer alone cannot reach.
        wallet->delegate = std::static_pointer_cast<SliderWalletDelegate>(
            std::static_pointer_cast<CardsController>(shared_from_this()));
        sliderWallet_ = wallet;
    }
    return sliderWallet_;
}

}  // namespace tarvo
