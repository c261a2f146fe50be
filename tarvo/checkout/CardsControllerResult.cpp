/*
 * Turns a payment's outcome into what the host and the shopper see. paymentResult reduces the
 * reply to a success flag and a message, takes down the loading views and calls createViewThanks;
 * only then does showMessageSaveCard slide in the view held in uiViewThanks. A separate method
 * passes a stored card's token pair to local storage.
 */
#include <string>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/JsonEncoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/util/DeviceType.h"
#include "tarvo/util/LocalStorageCardTokens.h"

namespace tarvo {

using foundation::log;

namespace {

std::string recordForLog(const ModelPayment& payment) {
    return foundation::encodeJson(payment).dump();
}

}  // namespace

void CardsController::paymentResult(bool onSuccess, const ErrorModelPtr& error,
                                    const std::optional<ModelPayment>& modelPayment) {
    // The host hears first, whatever came back.
    if (auto host = tarvoProtocol()) host->onPaymentResult(modelPayment);

    // Turns true on a single path: the request succeeded, a record came back, the record reports
    // success, and its verdict is accepted. A refused verdict inside a successful record still
    // ends as a failure.
    bool success = false;
    // Built up front because two branches use it: a failed request, and a successful one that
    // brought no record.
    const std::string errorMessage =
        error ? error->statusCode() + ": " + error->localizedDescription() : std::string("Ocurrio un error");
    std::string message;
    if (!onSuccess) {
        message = errorMessage;
        log("ProcessPaymentSuccess: ", false);
        log("ProcessPaymentMessage: ", error ? error->localizedDescription() : std::string());
        log("ProcessPaymentStatusCode: ", error ? error->statusCode() : std::string());
        log("ProcessPaymentModel: ", modelPayment ? recordForLog(*modelPayment) : std::string());
    } else if (!modelPayment) {
        message = errorMessage;
    } else if (!modelPayment->success) {
        message = modelPayment->messageCode + ": " + modelPayment->message;
        log("ProcessPayment.Fail");
    } else {
        message = modelPayment->messageCode + ": " + modelPayment->message;
        if (const auto& verdict = modelPayment->payment) {
            // Added for accepted and refused verdicts alike: "00: OK" with a verdict "05: Denied"
            // reads "00: OK", three line breaks, then "05: Denied".
            message += " \n\n\n " + verdict->resultCode + ": " + verdict->resultMessage;
            if (verdict->accepted) {
                success = true;
                log("ProcessPayment.Success: ", recordForLog(*modelPayment));
            }
        }
    }

    if (uiViewBackgroundPayment) uiViewBackgroundPayment->removeFromSuperview();
    if (idicatorViewPayment) idicatorViewPayment->stopAnimating();
    createViewThanks(success, message);
    showMessageSaveCard();
}

void CardsController::showMessageSaveCard() {
    // The history button is switched off when the tab sits in the checkout screen and the button is
    // loaded; the result comes in either way.
    if (auto checkout = std::dynamic_pointer_cast<PayController>(parent())) {
        if (auto history = checkout->tabBarHistory()) history->setEnabled(false);
    }
    // A local reference, so that the animation closure below owns the sheet itself and does not
    // need the controller.
    auto sheet = uiViewThanks;
    if (!sheet) return;
    sheet->setTag(kResultSheetTag);
    // The sheet stops below the top edge, lower on the iPhone X, but keeps the full screen height.
    const double top = DeviceType::isIphoneX() ? 80 : 64;
    const ui::Rect screen = ui::Screen::main().bounds();
    ui::View::animate(0.4, 0, ui::AnimationOptions::curveEaseOut,
                      [sheet, top, screen] {
                          sheet->setFrame({0, top, screen.size.width, screen.size.height});
                          sheet->setBackgroundColor(ui::Color::whiteColor().withAlphaComponent(1.0));
                      },
                      {});
}

void CardsController::saveOnLocalStorage(const ModelCardResult& card) {
    LocalStorageCardTokens::sharedInstance().saveOnLocalStorage(card.token, card.securityToken);
}

}  // namespace tarvo
