/*
 * Starts the card tab and keeps its form in step with scrolling. start() takes the order and
 * merchant from the checkout screen, reads the settings out of them, prepares the steps and the
 * wallet, and then either loads the saved cards or builds the new-card form. The settings decide
 * which steps exist, so they must be read before a form is built. From then on scrollViewDidScroll
 * drives the form: a change of card page rebuilds or refills the steps, and a change of step moves
 * the keyboard focus.
 */
#include <cmath>
#include <set>
#include <sstream>

#include "tarvo/cardcapture/CardCaptureUtilities.h"
#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"

namespace tarvo {

namespace {

const char* caseName(TypeBusinessService value) {
    return value == TypeBusinessService::moto ? "moto" : "ecommerce";
}

// A list of texts as the platform prints an array: ["VISA", "AMEX"].
std::string arrayText(const std::vector<std::string>& items) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < items.size(); ++i) out << (i ? ", " : "") << '"' << items[i] << '"';
    out << ']';
    return out.str();
}

// Looks for the scheme anywhere in the text, so it only separates addresses from image names;
// whether the address is usable is checked afterwards by the caller.
bool namesAnAddress(const std::string& text) {
    return text.find("http://") != std::string::npos || text.find("https://") != std::string::npos;
}

}  // namespace

void CardsController::loadView() {
    buildCardsControllerScene(*this);
}

void CardsController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    CardCaptureUtilities::preloadCardCapture();
}

// ---- Settings from the order

void CardsController::settingsGlobalsParams() {
    // Both objects are needed before anything is read, so a call without them leaves the services
    // and settings as they were.
    if (!modelOrder || !modelMerchant) {
        foundation::log("CardsController.settingsGlobalsParams: no order or merchant yet");
        return;
    }
    const ModelOrder& order = *modelOrder;
    const std::string& identifier = modelMerchant->settings.identifier;
    // Both services work under the merchant's identifier but sign differently: this one with the
    // order's signature, the next with the merchant's.
    serviceUserVODODUV = ServiceVODODUV::create(identifier, order.signature());
    serviceVADEZ = ServiceVADEZ::create(identifier, modelMerchant->getSignature());
    if (order.operation) businessService = order.operation->settings.isBusinessService();
    if (!order.viewSettings) return;
    const ModelViewSettings& viewSettings = *order.viewSettings;

    // Each part of the view settings is optional. A part that is absent leaves its members at the
    // values they already had.
    if (viewSettings.settings) paymentDynamicFields = viewSettings.settings->paymentDynamicFields();
    if (viewSettings.services) {
        enabledWallet = viewSettings.services->enableWallet();
        enablePlanQuota = viewSettings.services->enablePlanQuota();
    }
    if (viewSettings.layout) {
        loadPoweredByImage(
            searchValByKeyOnDicOfList(viewSettings.layout->attributes, "customContentMiddleBottom")
                .value_or(""));
    }
    if (viewSettings.design) {
        const auto& attributes = viewSettings.design->attributes;
        // The order stores colours without the leading sign, so "ffcc00" becomes "#ffcc00". A
        // missing key yields the caller's fallback: white for the backgrounds, a bare "#" for the
        // rest.
        auto colour = [&attributes](const char* key, const char* absent) {
            auto value = searchValByKeyOnDicOfList(attributes, key);
            return value ? "#" + *value : std::string(absent);
        };
        view()->setBackgroundColor(colorFromHexString(colour("appBackColor", "#ffffff")));
        if (auto cardsView = scrollViewCards())
            cardsView->setBackgroundColor(colorFromHexString(colour("appBackColor", "#ffffff")));
        colorPayBackButton = colour("backgroundButton", "#");
        colorPayTextButton = colour("buttonTextColor", "#");
        fieldsKeysColor = colour("stepsFieldsKeysColor", "#");
        fieldsValuesColor = colour("colorInputText", "#");
        arrowsColor = colour("navArrowsColor", "#");
    }
    if (!viewSettings.editableFields) return;
    const auto& fields = *viewSettings.editableFields;
    statusHolderName = fields.statusCardHolderName();
    statusDocument = fields.statusDocument();
    statusEmail = fields.statusEmail();
    // An undefined status counts as editable, so a field is locked only when the order says so.
    auto editable = [](StatusField status) {
        return status == StatusField::editable || status == StatusField::undefined;
    };
    statusHolderNameEditable = editable(statusHolderName);
    statusDocumentEditable = editable(statusDocument);
    statusEmailEditable = editable(statusEmail);
    if (!order.operation) return;
    const auto& operation = order.operation->operation;
    statusHolderNameValueDoc = "";
    // The customer's values are optional one by one; a missing name, for example, keeps the
    // member's present value and does not block the others.
    if (operation.customer.name) statusHolderNameValueName = *operation.customer.name;
    if (operation.customer.lastname) statusHolderNameValueLastname = *operation.customer.lastname;
    if (operation.customer.email) statusHolderNameValueEmail = *operation.customer.email;
    if (operation.amount) amount = *operation.amount;
}

// Codes both the engine and the merchant accept, in the order list's order, each once.
std::vector<std::string> CardsController::availableBrands() {
    std::vector<std::string> result;
    if (!modelOrder || !modelMerchant) return result;
    const auto& viewSettings = modelOrder->viewSettings;
    if (!viewSettings || !viewSettings->availableBrands || !modelMerchant->settings.brands) return result;
    // A set for quick lookup only. Its sorted order never reaches the result, which follows the
    // order's own list.
    const std::set<std::string> merchant(modelMerchant->settings.brands->begin(),
                                         modelMerchant->settings.brands->end());
    std::set<std::string> taken;
    for (const auto& code : *viewSettings->availableBrands) {
        // insert() reports false for a code already taken. An order list of VISA, AMEX, VISA with
        // a merchant that accepts AMEX and VISA gives VISA, AMEX.
        if (merchant.count(code) && taken.insert(code).second) result.push_back(code);
    }
    return result;
}

void CardsController::loadPoweredByImage(const std::string& urlHeader) {
    if (!namesAnAddress(urlHeader)) {
        // A name: the host application's own image.
        logoPoweredBy->setImage(ui::Image::named(urlHeader, foundation::Bundle::main()));
        return;
    }
    // A malformed address is dropped without a request, and the logo keeps its present image.
    if (!foundation::isWellFormedUrl(urlHeader)) return;
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    // The closure holds the controller strongly, so it stays alive until the read has answered. A
    // failed read brings no data and leaves the logo unchanged.
    foundation::readContentsOfUrl(urlHeader, [self](std::optional<foundation::Data> data) {
        if (data) self->logoPoweredBy->setImage(ui::Image::fromPNGData(*data));
    });
}

// ---- Start-up

void CardsController::start() {
    // The checks down to the scroll views run before any member is assigned, so a start that
    // cannot go ahead leaves the tab as it was.
    auto pay = std::dynamic_pointer_cast<PayController>(parent());
    if (!pay) {
        foundation::log("CardsController.start: the parent is not the checkout screen; nothing is built");
        return;
    }
    if (!pay->modelOrder() || !pay->modelMerchant()) {
        foundation::log("CardsController.start: no order or merchant; nothing is built");
        return;
    }
    if (!scrollViewSteps() || !scrollViewCards()) {
        foundation::log("CardsController.start: the scroll views are missing; nothing is built");
        return;
    }
    modelOrder = pay->modelOrder();
    modelMerchant = pay->modelMerchant();

    // Has to follow the two assignments above, without which it returns early, and come before the
    // fields, brands and forms below, which use what it reads.
    settingsGlobalsParams();
    foundation::log(modelOrder->getBusinessService());
    (void)CardCaptureUtilities::canReadCardWithCamera();

    setScrollView();
    setScrollClear();
    createFieldsScrollSteps();
    setScrollViewStepsNavigation();
    // The arrows stay hidden until a form exists; the addSections methods then show the right one.
    if (btnNavigationLeft) btnNavigationLeft->setHidden(true);
    if (btnNavigationRight) btnNavigationRight->setHidden(true);

    createLoadingFields();
    auto wallet = sliderWallet();
    // The wallet gets its scroll view and brands here, before loadCards or createViewCarrousel
    // puts it to work.
    wallet->scrollViewCards = scrollViewCards();
    wallet->cardsBrands = availableBrands();

    const std::string rule(49, '=');
    const auto vendor = ui::Device::current().identifierForVendor();
    foundation::log(rule);
    foundation::log("amount: ", amount);
    foundation::log("enabledWallet: ", enabledWallet);
    foundation::log("enablePlanQuota: ", enablePlanQuota);
    foundation::log("businessService: ", caseName(businessService));
    foundation::log("paymentDynamicFields: ", paymentDynamicFields);
    foundation::log("statusHoldername: ", caseName(statusHolderName));
    foundation::log("statusDocument: ", caseName(statusDocument));
    foundation::log("statusEmail: ", caseName(statusEmail));
    foundation::log("statusHolderNameValueName: ", statusHolderNameValueName);
    foundation::log("statusHolderNameValueLastname: ", statusHolderNameValueLastname);
    foundation::log("statusHolderNameValueEmail: ", statusHolderNameValueEmail);
    foundation::log("statusHolderNameValueDoc: ", statusHolderNameValueDoc);
    foundation::log("statusEmailEditable: ", statusEmailEditable);
    foundation::log("statusDocumentEditable: ", statusDocumentEditable);
    foundation::log("statusHolderNameEditable: ", statusHolderNameEditable);
    foundation::log("cardsBrands: ", arrayText(wallet->cardsBrands));
    foundation::log("getDevice: ", vendor.value_or(""));
    foundation::log(rule);

    // Saved cards need both the wallet setting and a user code on the order. The three loading
    // views are created before loadCards starts its work. In the other case there is no list to
    // wait for, so the empty form is built at once.
    if (enabledWallet && modelOrder->existtUserCode()) {
        createLoadingCardAdd();
        createLoadingCardList();
        createLoadingCardDelete();
        loadCards();
    } else {
        wallet->createViewCarrousel();
        addSectionsOnCardNew();
    }
}

// ---- Step form frame

void CardsController::createFieldsScrollSteps() {
    // shared_from_this needs a controller already owned by a shared_ptr, so this method cannot run
    // from the constructor. The first cast reaches the controller, the second its delegate side.
    auto self = std::static_pointer_cast<ui::TextFieldDelegate>(
        std::static_pointer_cast<CardsController>(shared_from_this()));
    // The set-up shared by the seven fields: this controller as delegate, no autocorrection, and
    // the keyboard as the one difference.
    auto field = [&self](ui::KeyboardType keyboard) {
        auto made = ui::make<ui::TextField>();
        made->setDelegate(self);
        made->autocorrectionType = ui::TextAutocorrectionType::no;
        made->keyboardType = keyboard;
        return made;
    };
    txtCardNumber = field(ui::KeyboardType::numberPad);
    txtMonthYear = field(ui::KeyboardType::numberPad);
    txtCvv = field(ui::KeyboardType::numberPad);
    // The security code is the one field whose typed characters are concealed.
    txtCvv->setSecureTextEntry(true);
    txtName = field(ui::KeyboardType::defaultType);
    txtLastname = field(ui::KeyboardType::defaultType);
    txtDocumentNumber = field(ui::KeyboardType::numberPad);
    txtEmail = field(ui::KeyboardType::emailAddress);
}

void CardsController::addSectionsOnCardNew() {
    // The steps view and both arrows are dereferenced below, so their absence ends the call before
    // any step is added.
    auto steps = scrollViewSteps();
    if (!steps || !btnNavigationLeft || !btnNavigationRight) {
        foundation::log("CardsController.addSectionsOnCardNew: called before start-up; nothing is built");
        return;
    }
    addFieldCardNumber();
    addFieldExpired();
    // The security code is asked for in ecommerce only; a moto order goes from the expiry straight
    // to the steps after it.
    if (businessService == TypeBusinessService::ecommerce) addFieldCvv2();
    // Only the hidden status drops a step. A locked one is still built, showing the order's value
    // with its editable flag set to false.
    if (statusHolderName != StatusField::hidden) {
        addFieldName(statusHolderNameValueName, statusHolderNameEditable);
        addFieldLastname(statusHolderNameValueLastname, statusHolderNameEditable);
    }
    if (statusDocument != StatusField::hidden) addFieldDoc(statusHolderNameValueDoc, statusDocumentEditable);
    if (statusEmail != StatusField::hidden) addFieldEmail(statusHolderNameValueEmail, statusEmailEditable);
    addFieldPay(true);
    // Nothing comes before the first step, so only the right arrow is offered.
    btnNavigationLeft->setHidden(true);
    btnNavigationRight->setHidden(false);
    txtCardNumber->becomeFirstResponder();
    txtCardNumber->setTintColor(colorFromHexString(INPUTS_TINT_COLOR()));
    whatFieldSelected = txtCardNumber;
    // A new-card form always opens on its first step, wherever the steps stood before.
    const ui::Point offset = steps->contentOffset();
    // Only x is reset, keeping the vertical position, and only when it has moved, which avoids a
    // needless scroll.
    if (offset.x != 0) steps->setContentOffset({0, offset.y});
}

void CardsController::addSectionsOnCardPublishStatic() {
    if (!btnNavigationLeft || !btnNavigationRight) {
        foundation::log(
            "CardsController.addSectionsOnCardPublishStatic: called before start-up; nothing is built");
        return;
    }
    btnNavigationLeft->setHidden(true);
    btnNavigationRight->setHidden(false);
    // A saved card already has its number and expiry, so this form adds just the security code and
    // the pay step.
    addFieldCvv2();
    addFieldPay(false);
    // The plan block sits inside the pay step, so it can be found only after addFieldPay. When
    // there is one, it is made visible and a loading view is requested for it.
    if (auto block = hiddenPlanesCuotas(false)) createLoadingPC(block);
    auto wallet = sliderWallet();
    wallet->mappingCardFields(wallet->currentPageCards);
}

// Sets the block's visibility as well as returning it: false shows the block, true hides it. The
// result is null when the steps view, the pay step or the block is missing, so callers must check
// it.
std::shared_ptr<ui::View> CardsController::hiddenPlanesCuotas(bool isHidden) {
    auto steps = scrollViewSteps();
    if (!steps) return nullptr;
    auto pay = steps->viewWithTag(kStepPay);
    if (!pay) return nullptr;
    for (const auto& subview : pay->subviews()) {
        if (subview->tag() != kPayRowPlanBlock) continue;
        subview->setHidden(isHidden);
        return subview;
    }
    return nullptr;
}

void CardsController::activePlanesDefault() {
    btnPayType->setTitle("Forma de pago", ui::ControlState::normal);
    btnDueType->setTitle("Cuotas", ui::ControlState::normal);
    // The colour is optional; a button without one is still enabled below.
    if (auto colour = uibtnPay->backgroundColor())
        uibtnPay->setBackgroundColor(colour->withAlphaComponent(1));
    uibtnPay->setEnabled(true);
}

// ---- Scroll synchronisation

void CardsController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Both scroll views report here and are told apart by address. The cards view is followed
    // during a drag too, while the steps are handled only when no drag is under way, so focus does
    // not jump under the shopper's finger.
    auto cardsView = scrollViewCards();
    if (cardsView && &scrollView == cardsView.get()) {
        // Weak, so a page change reported after the controller has gone is ignored.
        std::weak_ptr<CardsController> weak = std::static_pointer_cast<CardsController>(shared_from_this());
        sliderWallet()->pushScroll(scrollView, [weak](bool isNewCardPage) {
            if (auto self = weak.lock()) self->pageChangeCompletion(isNewCardPage);
        });
        return;
    }
    auto stepsView = scrollViewSteps();
    if (!stepsView || &scrollView != stepsView.get() || scrollView.isDragging()) return;
    auto current = getCurrentContentView();
    if (!current) return;
    const int tag = current->tag();
    // The field of each input step, by the step's tag.
    const std::shared_ptr<ui::TextField> fields[kStepEmail + 1] = {
        txtCardNumber, txtMonthYear, txtCvv, txtName, txtLastname, txtDocumentNumber, txtEmail};
    // The tag is used directly as the array index, so the order of the array must match the order
    // of the step tags. This range check also keeps the pay step's tag out of the array.
    if (tag >= kStepCardNumber && tag <= kStepEmail) {
        if (tag == kStepExpiry) foundation::log("eXISTSSS txtMonthYear");
        if (tag == kStepDocument) foundation::log("eXISTSSS txtDocumentNumber");
        const auto& field = fields[tag];
        field->becomeFirstResponder();
        field->setTintColor(colorFromHexString(INPUTS_TINT_COLOR()));
        whatFieldSelected = field;
    } else if (tag == kStepPay) {
        // No field belongs to the pay step. Clearing the selection stops a later return of focus
        // from reopening the keyboard closed here.
        whatFieldSelected = nullptr;
        view()->endEditing(true);
    }
}

void CardsController::pageChangeCompletion(bool isNewCardPage) {
    // The page after the last saved card is the new-card form. Its loading indicator is stopped
    // first, then the steps are cleared and built anew.
    if (isNewCardPage) {
        idicatorViewPC->stopAnimating();
        uiViewLoadingPC->setHidden(true);
        setScrollClear();
        addSectionsOnCardNew();
        return;
    }
    auto cardsView = scrollViewCards();
    if (!cardsView) return;
    auto wallet = sliderWallet();
    const double width = wallet->widthscrollViewCards;
    // A width not yet laid out could be zero, and the division below would give infinity or no
    // number at all.
    if (!std::isfinite(width) || width <= 0) return;
    const double position = cardsView->contentOffset().x / width;
    if (!std::isfinite(position) || position < 0) return;
    // The page stays a double until it has passed the range check, since converting an
    // out-of-range double to an integer is undefined. With a width of 320 and three cards, an
    // offset of 600 gives 1.875 and so page 1, while 960 gives page 3 and returns.
    const double page = std::trunc(position);
    if (page >= static_cast<double>(wallet->cards.size())) return;
    const auto index = static_cast<std::size_t>(page);
    // A copy, so the calls below can work with the card even if the wallet's list changes
    // meanwhile.
    const ModelCardResult card = wallet->cards[index];

    const ui::Point translation = cardsView->panGestureRecognizer()->translation(cardsView->superview());
    // A positive x means the finger moved right, towards earlier pages. With three cards, reaching
    // index 2 that way means coming from page 3, the new-card form.
    if (translation.x > 0 && index + 1 == wallet->cards.size()) {
        // Back from the new-card page onto the last saved card: that face still shows what was typed.
        setScrollClear();
        // The typed card's traces go first, the face and the type name included. The fixed steps
        // are then built before the card's own sections are added.
        makeInititalReverseCard = false;
        resetCardFace();
        cardTypeName.reset();
        addSectionsOnCardPublishStatic();
        addSectionsOnCardDynamic(card);
    } else {
        // In the remaining cases the fixed steps are left standing, and only the parts that depend
        // on the card are updated.
        addSectionsOnCardDynamic(card);
    }
}

}  // namespace tarvo
