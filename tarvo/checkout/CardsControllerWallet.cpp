// The saved cards: the wallet's list into the carousel, the signed removal, the saved-card steps with
// their plan look-up, and the card tab's side of the carousel's delegate.

#include <cmath>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/model/CardEncryptor.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tarvo/util/Sha512.h"

namespace tarvo {

namespace {

const std::string kStorageCardBanner = "====================== StorageCard ======================";

// The device as the wallet engine knows it: the vendor identifier as UUID text (upper case), or ""
// when the platform gives none (the engine then refuses, and the usual failure paths follow).
std::string deviceIdentifier() {
    std::string text = ui::Device::current().identifierForVendor().value_or("");
    // Only the letters a to z are changed, independent of the locale; digits and hyphens stay, so
    // "3f-9a" becomes "3F-9A". The list request, the removal request and the removal digest all
    // take the identifier from here and so agree on its spelling.
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A missing error becomes an empty text, so alerts and log lines can be put together without a
// null check at each place.
std::string statusCodeOf(const ErrorModelPtr& error) {
    return error ? error->statusCode() : std::string();
}

std::string descriptionOf(const ErrorModelPtr& error) {
    return error ? error->localizedDescription() : std::string();
}

// Stops and removes every spinner lying directly on `view`.
void removeSpinners(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // This is a copy of the list, so removing a spinner from the view does not disturb the loop.
    const auto subviews = view->subviews();
    for (const auto& subview : subviews) {
        if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicator>(subview)) {
            spinner->stopAnimating();
            spinner->removeFromSuperview();
        }
    }
}

// Puts a 10 by 10 spinner in the middle of the button: on one of 100 by 40 its corner is at 45,
// 15. The title is blanked so that it does not show behind the spinner, which means that whoever
// removes the spinner has to see to a new title.
std::shared_ptr<ui::ActivityIndicator> addSpinner(const std::shared_ptr<ui::Button>& button) {
    const ui::Rect frame = button->frame();
    auto spinner = ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::gray);
    spinner->setFrame({frame.size.width * 0.5 - 5, frame.size.height * 0.5 - 5, 10, 10});
    spinner->setHidesWhenStopped(true);
    spinner->setBackgroundColor(ui::Color::clearColor());
    button->addSubview(spinner);
    spinner->startAnimating();
    button->setTitle("", ui::ControlState::normal);
    return spinner;
}

}  // namespace

// ---- Saved-card list

void CardsController::loadCards() {
    // The loading view goes up before anything can fail, so each way out has to take it down
    // again: the early return below does so itself, and otherwise loadCardsCompleted does.
    view()->addSubview(uiViewLoadingCardList);
    idicatorViewCardList->startAnimating();
    const std::string device = deviceIdentifier();
    const std::string user = modelOrder ? modelOrder->getUserCode() : std::string();
    if (!serviceUserVODODUV) {
        foundation::log("CardsController.loadCards: no wallet client; nothing is asked");
        idicatorViewCardList->stopAnimating();
        uiViewLoadingCardList->removeFromSuperview();
        return;
    }
    // The callback holds only a weak pointer: if the tab has been closed before the reply arrives,
    // the reply is ignored.
    std::weak_ptr<CardsController> weak = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceUserVODODUV->getCards(user, device,
                                 [weak](bool onSuccess, ErrorModelPtr error, std::optional<ModelCard> model) {
                                     if (auto self = weak.lock())
                                         self->loadCardsCompleted(onSuccess, error, model);
                                 });
}

// Fills the tab from the wallet's reply. A failure shows an alert whose OK button leaves the
// screen; a success leads either to the first saved card or, with no cards at all, to the new-card
// form. Both ways end by removing the loading view that loadCards put up.
void CardsController::loadCardsCompleted(bool onSuccess, const ErrorModelPtr& error,
                                         const std::optional<ModelCard>& model) {
    if (!onSuccess) {
        foundation::log("onSuccessLoadCards: ", onSuccess);
        foundation::log("messageLoadCards: ", descriptionOf(error));
        foundation::log("messageLoadCards: ", statusCodeOf(error));
        foundation::log("modelLoadCards: ", model ? "ModelCard" : "");
        auto alert = ui::AlertController::create("Card: " + statusCodeOf(error), descriptionOf(error),
                                                 ui::AlertControllerStyle::alert);
        std::weak_ptr<CardsController> weak = std::static_pointer_cast<CardsController>(shared_from_this());
        alert->addAction(
            ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle, [weak](ui::AlertAction&) {
                auto self = weak.lock();
                auto navigation = self ? self->navigationController() : nullptr;
                if (navigation) navigation->popViewController(true);
            }));
        present(alert, true);
    } else {
        auto wallet = sliderWallet();
        if (model && model->cards && !model->cards->empty()) {
            cards.insert(cards.end(), model->cards->begin(), model->cards->end());
            // The wallet gets the complete list before the carousel is built from it, and the
            // steps then follow the first card.
            wallet->cards = cards;
            wallet->createViewCarrousel();
            addSectionsOnCardPublishStatic();
            addSectionsOnCardDynamic(cards.front());
        }
        // This looks at the tab's own list and not at the reply: an empty reply opens the new-card
        // form only if no card was held already.
        if (cards.empty()) {
            wallet->createViewCarrousel();
            addSectionsOnCardNew();
        }
    }
    idicatorViewCardList->stopAnimating();
    uiViewLoadingCardList->removeFromSuperview();
}

// ---- Saved-card removal

void CardsController::deleteApiCard(const std::shared_ptr<ui::Button>& sender,
                                    std::function<void(bool)> completion) {
    auto wallet = sliderWallet();
    // The card of the page the remove button lies on, the same page the carousel will take away.
    const auto page = wallet->savedCardPageOf(sender);
    // Refused before the overlay is shown, so there is nothing to take down. The completion still
    // gets its answer, false.
    if (!page || !serviceUserVODODUV) {
        if (completion) completion(false);
        return;
    }
    // A copy, so the digest and the request keep naming the same card whatever happens to the
    // wallet's list.
    const ModelCardResult card = wallet->cards[static_cast<std::size_t>(*page)];
    const std::string user = modelOrder ? modelOrder->getUserCode() : std::string();
    const std::string device = deviceIdentifier();
    const std::string merchant = modelOrder ? modelOrder->getMerchantId() : std::string();
    // The four parts are joined without separators, in this order. The order is part of the
    // result: swapping any two changes the digest and with it the signature that is sent.
    const std::string digest = sha512Hex(merchant + card.token + user + device);

    const std::string signature = CardEncryptor(modelOrder ? modelOrder->getPublicKey() : std::nullopt)
                                      .encrypted("eDeleteApiCard: ", digest);

    createLoadingPayment("Eliminado Tarjeta ..");
    showLoadingPayment();
    idicatorViewPayment->startAnimating();
    // This request's own overlay: a second removal makes another one, and each goes with its reply.
    std::weak_ptr<ui::View> overlay = uiViewBackgroundPayment;
    std::weak_ptr<CardsController> weak = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceUserVODODUV->deleteCard(
        signature, device, user, card.token,
        [weak, overlay, completion](bool onSuccess, ErrorModelPtr error, std::optional<ModelCard> model) {
            if (!onSuccess) {
                foundation::log("onSuccess: ", onSuccess);
                foundation::log("message: ", descriptionOf(error));
                foundation::log("message: ", statusCodeOf(error));
                foundation::log("model: ", model ? "ModelCard" : "");
            }
            // The completion comes first and does not depend on the tab: it is called even if the
            // controller no longer exists.
            if (completion) completion(onSuccess);
            auto self = weak.lock();
            auto shown = overlay.lock();
            if (shown) shown->removeFromSuperview();
            // The payment spinner is shared by all removals. If a second removal has put up its
            // own overlay, the reply to the first takes away only the first overlay and leaves the
            // spinner running; it stops when the overlay is the current one or is already gone.
            if (self && (!shown || shown == self->uiViewBackgroundPayment))
                self->idicatorViewPayment->stopAnimating();
        });
}

// Rebuilds the steps for whatever page is current once a card has been removed. With two cards
// left, page 0 or 1 shows a saved card, while page 2 is the new-card form. The old steps are
// cleared first, since both branches add their sections anew.
void CardsController::applyAfterDelete() {
    auto wallet = sliderWallet();
    const int page = wallet->currentPageCards;
    const int n = static_cast<int>(wallet->cards.size());
    setScrollClear();
    if (page >= 0 && page < n) {
        const ModelCardResult card = wallet->cards[static_cast<std::size_t>(page)];
        addSectionsOnCardPublishStatic();
        addSectionsOnCardDynamic(card);
        return;
    }
    // The new-card page stands where the removed card was: its face is the one the form writes into.
    wallet->mappingCardFields(page);
    addSectionsOnCardNew();
}

std::shared_ptr<CardsController> CardsController::getSelf() {
    return std::static_pointer_cast<CardsController>(shared_from_this());
}

// ---- Saved-card steps and plan look-up

void CardsController::addSectionsOnCardDynamic(const ModelCardResult& card) {
    const std::string blanks(57, ' ');
    const std::string token = foundation::maskedToken(card.token);
    foundation::log(kStorageCardBanner);
    foundation::log(blanks);

    // Decides whether the user must type the security code. It is asked for only in the ecommerce
    // service, and there when the card demands it or when its token is not in local storage. An
    // unset codeRequired counts as false, so the local token then decides.
    bool codeNeeded = false;
    if (businessService == TypeBusinessService::ecommerce) {
        if (card.codeRequired.value_or(false)) {
            codeNeeded = true;
            foundation::log("StorageCard.codeRequired: ", true, " ", token);
        } else if (LocalStorageCardTokens::sharedInstance().find(card.token)) {
            foundation::log("StorageCard.FindOnLocal, " + token);
        } else {
            codeNeeded = true;
        }
    }

    txtCvv->setText("");
    if (codeNeeded) {
        txtCvv->becomeFirstResponder();
        txtCvv->setTintColor(colorFromHexString(INPUTS_TINT_COLOR()));
        whatFieldSelected = txtCvv;
        // Page 0 is the security-code step and page 1 the one after it. A card that needs no code
        // starts on page 1 with both arrows hidden, so there is no way back to the skipped step.
        currentPageSteps = 0;
        if (btnNavigationLeft) btnNavigationLeft->setHidden(true);
        if (btnNavigationRight) btnNavigationRight->setHidden(false);
    } else {
        txtCvv->resignFirstResponder();
        whatFieldSelected = nullptr;
        currentPageSteps = 1;
        if (btnNavigationLeft) btnNavigationLeft->setHidden(true);
        if (btnNavigationRight) btnNavigationRight->setHidden(true);
    }
    if (auto steps = scrollViewSteps()) {
        steps->setContentOffset({currentPageSteps * widthscrollViewSteps, steps->contentOffset().y});
    }

    // Any plan look-up still on its way belongs to another card now, as does a number look-up of the
    // new-card form.
    const std::uint64_t request = ++savedCardPlanRequest;
    ++lookupGeneration;
    if (enablePlanQuota) {
        // Spinners of an earlier card's unanswered request may still lie on the buttons; without
        // this step the new ones would be stacked on top of them.
        removeSpinners(btnPayType);
        removeSpinners(btnDueType);
        dropDownDueType->setDataSource({});
        dropDownPayType->setDataSource({});
        // Weak pointers are enough, because the buttons own their spinners. One that has been
        // removed in the meantime simply cannot be locked when the reply comes.
        const std::vector<std::weak_ptr<ui::ActivityIndicator>> spinners{addSpinner(btnPayType),
                                                                         addSpinner(btnDueType)};
        if (auto colour = uibtnPay->backgroundColor())
            uibtnPay->setBackgroundColor(colour->withAlphaComponent(0.8));
        // Payment is held back while the plans are being fetched, and an error left by the card
        // shown before is hidden.
        uibtnPay->setEnabled(false);
        viewMessageError->setText("");
        viewMessageError->setHidden(true);
        if (card.bin && serviceVADEZ) {
            std::weak_ptr<CardsController> weak =
                std::static_pointer_cast<CardsController>(shared_from_this());
            // The token travels with the request so that the reply can be matched to the card then
            // on screen; a page number would not do, as it can mean another card after a removal.
            const std::string cardToken = card.token;
            serviceVADEZ->getPlanesCuotas(
                *card.bin, [weak, request, cardToken, spinners](bool onSuccess, ErrorModelPtr,
                                                                std::optional<foundation::Data> data) {
                    if (auto self = weak.lock())
                        self->savedCardPlansCompleted(request, cardToken, spinners, onSuccess, data);
                });
        } else {
            // No BIN to ask with: the look-up has failed, rather than leave the pay step spinning.
            savedCardPlansCompleted(request, card.token, spinners, false, std::nullopt);
        }
    } else {
        removeFieldPayPlansCuotas();
    }

    auto wallet = sliderWallet();
    wallet->mappingCardFields(wallet->currentPageCards);
    foundation::log(blanks);
    foundation::log(kStorageCardBanner);
}

// Takes the reply to a saved card's plan look-up and is also called directly, as a failure, when
// there is nothing to ask with. It clears the request's spinners, drops a reply that no longer
// fits the page, and then either fills the plan list or shows an error.
void CardsController::savedCardPlansCompleted(
    std::uint64_t request, const std::string& token,
    const std::vector<std::weak_ptr<ui::ActivityIndicator>>& spinners, bool onSuccess,
    const std::optional<foundation::Data>& data) {
    // Comes before the check for lateness, because even a late reply must remove its own spinners.
    // Those of a newer request are not in this list and keep turning.
    for (const auto& weakSpinner : spinners) {
        if (auto spinner = weakSpinner.lock()) {
            spinner->stopAnimating();
            spinner->removeFromSuperview();
        }
    }
    auto wallet = sliderWallet();
    const int page = wallet->currentPageCards;
    // The range test has to come before the access: on the new-card page the page number equals
    // the size of the list. The token is compared as well, since the carousel may show another
    // card than the one asked about.
    const bool cardShown = page >= 0 && page < static_cast<int>(wallet->cards.size()) &&
                           wallet->cards[static_cast<std::size_t>(page)].token == token;
    if (request != savedCardPlanRequest || !cardShown) {
        foundation::log("StorageCard.Plans.Late, " + foundation::maskedToken(token));
        return;
    }

    // One ending for a failed request, missing data and an unreadable reply. It shows a general
    // message, while a refusal that could be decoded shows the service's own text further down.
    auto failed = [this] {
        activePlanesDefault();
        viewMessageError->setText("Ocurrio un error");
        viewMessageError->setHidden(false);
    };
    if (!onSuccess || !data) return failed();
    ModelQuotaPlan plan;
    try {
        plan = foundation::decodeJson<ModelQuotaPlan>(*data);
    } catch (const std::exception& failure) {
        foundation::log(failure.what());
        return failed();
    }
    modelQuotaPlan = plan;
    // The defaults are set before the reply is looked at, so that the plan names or the error
    // message below are put on top of them and not overwritten.
    activePlanesDefault();
    if (plan.errorCode == "00") {
        if (plan.planes && !plan.planes->empty()) {
            std::vector<std::string> names;
            for (const auto& row : plan.getPlanes()) names.push_back(row.value);
            dropDownPayType->setDataSource(std::move(names));
            // The drop-down belongs to the controller and keeps this action. A strong pointer in
            // it would make the two hold each other and the controller would not be released. The
            // plan is captured by value, so the rows offered stay matched to their reply even if
            // modelQuotaPlan changes.
            std::weak_ptr<CardsController> weak =
                std::static_pointer_cast<CardsController>(shared_from_this());
            dropDownPayType->selectionAction = [weak, plan](DropDown::Index index, const std::string& item) {
                if (auto self = weak.lock()) self->selectSavedCardPlan(plan, static_cast<int>(index), item);
            };
        } else {
            hiddenPlanes(true);
        }
        return;
    }
    viewMessageError->setText(plan.errorMessage);
    viewMessageError->setHidden(false);
}

// Takes over the plan picked in the list and offers its instalments. The row number must refer to
// the same getPlanes() order from which the list was filled, because the plan's key is looked up
// by it.
void CardsController::selectSavedCardPlan(const ModelQuotaPlan& plan, int index, const std::string& item) {
    btnPayType->setTitle(item, ui::ControlState::normal);
    dropDownPayTypeIndex = index;
    // A new plan asks for its instalment again: the list changes, so an old row would mean another quota.
    dropDownDueTypeIndex.reset();
    const auto planes = plan.getPlanes();
    // Row 0 is handled as no plan chosen: the instalment button goes back to its general title and
    // no instalments are looked up. With three rows only 1 and 2 lead on.
    if (index <= 0 || index >= static_cast<int>(planes.size())) {
        btnDueType->setTitle("Cuotas", ui::ControlState::normal);
        return;
    }
    std::vector<std::string> quotas;
    for (const auto& row : plan.getCuotas(planes[static_cast<std::size_t>(index)].key))
        quotas.push_back(row.value);
    // A plan without instalments leaves nothing to choose from, rather than a stale list.
    btnDueType->setTitle(quotas.empty() ? std::string("Cuotas") : quotas.front(), ui::ControlState::normal);
    // The list is moved away only now, after the button title has read its first entry; the other
    // way round, the title would be taken from a vector already moved from.
    dropDownDueType->setDataSource(std::move(quotas));
}

}  // namespace tarvo
