#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/JsonString.h"
#include "tarvo/checkout/OrderEncryption.h"
#include "tarvo/platform/foundation/JsonEncoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/util/Sha512.h"
#include "tarvo/util/UnicodeText.h"

namespace tarvo {

using foundation::log;
using nlohmann::json;

namespace {

const std::string kSaveTokenBanner = std::string(44, '=') + " SAVE_TOKEN " + std::string(44, '=');

std::string fieldText(const std::shared_ptr<ui::TextField>& field) {
    return field ? field->text() : std::string();
}

// A card field's text as it goes out: pasted text may bring any Unicode blank or line break along.
std::string trimmedFieldText(const std::shared_ptr<ui::TextField>& field) {
    return std::string(detail::trimmedWhitespaceAndNewlines(fieldText(field)));
}

std::string documentTypeCode(std::int64_t index) {
    if (index == 0) return "DNI";
    if (index == 1) return "FOREIGNCARD";
    return {};
}

// The holder data as the console shows a dictionary: ["key": "value", ...].
std::string dictionaryForLog(const std::map<std::string, std::string>& dictionary) {
    if (dictionary.empty()) return "[:]";
    std::string out = "[";
    for (const auto& [key, value] : dictionary) {
        if (out.size() > 1) out += ", ";
        out += json(key).dump() + ": " + json(value).dump();
    }
    return out + "]";
}

std::string cardsForLog(const std::vector<ModelCardResult>& cards) {
    json list = json::array();
    for (const auto& card : cards) {
        auto value = foundation::encodeJson(card);
        value["token"] = foundation::maskedToken(card.token);
        if (card.securityToken) value["securityToken"] = foundation::maskedSecret(*card.securityToken);
        list.push_back(std::move(value));
    }
    return list.dump();
}

}  // namespace

CardsController::FormDictionary CardsController::formDictionary() const {
    const std::string number = trimmedFieldText(txtCardNumber);
    FormDictionary form;
    form["cardNumber"] = detail::withoutBlanks(number);
    form["cardNumberFormat"] = number;
    form["cardExpiration"] = trimmedFieldText(txtMonthYear);
    form["cardSecurityCode"] = trimmedFieldText(txtCvv);
    form["cardHolderInformationName"] = fieldText(txtName);
    form["cardHolderInformationLastname"] = fieldText(txtLastname);
    form["cardHolderInformationEmail"] = fieldText(txtEmail);
    form["cardHolderInformationDocType"] = documentTypeCode(modelDocumentType.index);
    form["cardHolderInformationDocNuamber"] = fieldText(txtDocumentNumber);
    // Without a vendor identifier the device goes out as empty text.
    form["deviceId"] = ui::Device::current().identifierForVendor().value_or("");
    form["userId"] = modelOrder ? modelOrder->getUserCode() : std::string();
    return form;
}

std::map<std::string, std::string> CardsController::holderDictionary() const {
    std::map<std::string, std::string> holder;
    if (const auto name = fieldText(txtName); !name.empty()) holder["name"] = name;
    if (const auto lastName = fieldText(txtLastname); !lastName.empty()) holder["lastName"] = lastName;
    if (const auto email = fieldText(txtEmail); !email.empty()) holder["email"] = email;
    if (const auto type = documentTypeCode(modelDocumentType.index); !type.empty()) {
        holder["documentType"] = type;
        holder["documentNumber"] = fieldText(txtDocumentNumber);
    }
    return holder;
}

void CardsController::save(const std::shared_ptr<ui::Button>& /*button*/) {
    // One attempt at a time: a second tap during the round trips would charge twice.
    if (paymentInFlight) return;
    paymentInFlight = true;

    createLoadingPayment("Autorizando Proceso ..");
    showLoadingPayment();
    if (idicatorViewPayment) idicatorViewPayment->startAnimating();

    FormDictionary dataWallet = formDictionary();
    const auto holder = holderDictionary();

    bool tokenise = modelOrder && modelOrder->existtUserCode() && enabledWallet && rememberCard;
    if (tokenise) {
        auto wallet = sliderWallet();
        tokenise = wallet->getCurrentPageCards() == static_cast<int>(wallet->cards.size());
    }
    // A payment the plan gate would refuse must not leave a stored card behind: the gate refuses it
    // without any request.
    if (tokenise && planGate().outcome == PlanGate::Outcome::notChosen) tokenise = false;

    if (tokenise) {
        saveCardToken(std::move(dataWallet), holder);
    } else {
        processPayment(std::move(dataWallet), std::nullopt);
    }
}

void CardsController::saveCardToken(FormDictionary dataWallet,
                                    const std::map<std::string, std::string>& holder) {
    const ModelOrder& order = *modelOrder;
    const std::string cardNumber = dataWallet["cardNumber"];
    const std::string expiry = [&] {
        std::string text = dataWallet["cardExpiration"];
        if (auto slash = text.find('/'); slash != std::string::npos) text.erase(slash, 1);
        return text;
    }();
    const std::string securityCode = dataWallet["cardSecurityCode"];
    const std::string userId = dataWallet["userId"];
    const std::string deviceId = dataWallet["deviceId"];

    json holderObject = json::object();
    for (const auto& [key, value] : holder) holderObject[key] = value;
    const std::string holderText = jsonString(holderObject).value_or("");

    std::string numberCrypt;
    std::string expiryCrypt;
    std::string securityCodeCrypt;
    try {
        if (auto key = orderPublicKey(order)) {
            numberCrypt = encryptedBase64(*key, cardNumber);
            expiryCrypt = encryptedBase64(*key, expiry);
            securityCodeCrypt = encryptedBase64(*key, securityCode);
        }
    } catch (const std::exception& error) {
        log("e: ", error.what());
    }

    const std::string merchant = order.operation ? order.operation->merchant.value_or("") : std::string();
    const std::string digest =
        sha512Hex(merchant + numberCrypt + securityCodeCrypt + expiryCrypt + userId + deviceId);
    std::string signature;
    try {
        if (auto key = orderPublicKey(order)) signature = encryptedBase64(*key, digest);
    } catch (const std::exception& error) {
        log("e: ", error.what());
    }

    log(kSaveTokenBanner);
    log("userId: ", userId);
    log("merchant: ", merchant);
    log("signature: ", foundation::maskedSecret(signature));
    log("cardNumber: ", foundation::maskedCardNumber(cardNumber));
    log("cardExpiration: ", foundation::maskedSecret(expiry));
    log("cardSecurityCode: ", foundation::maskedSecret(securityCode));
    log("cardHolderInformation: ", dictionaryForLog(holder));
    log("cardNumberCrypt: ", numberCrypt);
    log("cardExpirationCrypt: ", expiryCrypt);
    log("cardSecurityCodeCrypt: ", securityCodeCrypt);
    log(kSaveTokenBanner);

    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceUserVODODUV->save(
        signature, userId, deviceId, numberCrypt, expiryCrypt, securityCodeCrypt, holderText,
        [self, dataWallet = std::move(dataWallet)](bool onSuccess, ErrorModelPtr error,
                                                   std::optional<ModelCard> model) mutable {
            // The form copy, security code included, is handed on and dropped here.
            FormDictionary form = std::move(dataWallet);
            dataWallet.clear();
            if (onSuccess && model && model->cards) log("cards: ", cardsForLog(*model->cards));
            if (onSuccess && model && model->cards && !model->cards->empty()) {
                const ModelCardResult card = model->cards->back();
                log("lastCard: ", cardsForLog({card}));
                self->saveOnLocalStorage(card);
                self->processPayment(std::move(form), card);
                return;
            }
            if (!onSuccess) {
                log("onSuccess: ", false);
                log("message: ", error ? error->localizedDescription() : std::string());
                log("message: ", error ? error->statusCode() : std::string());
                log("model: ",
                    model ? foundation::maskedForLog(foundation::encodeJson(*model)).dump() : std::string());
            }
            // No card came back: pay with the typed card and store nothing.
            self->processPayment(std::move(form), std::nullopt);
        });
}

}  // namespace tarvo
