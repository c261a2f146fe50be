#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/JsonString.h"
#include "tarvo/model/CardEncryptor.h"
#include "tarvo/platform/foundation/JsonEncoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/util/Sha512.h"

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
    return std::string(foundation::trimmedWhitespaceAndNewlines(fieldText(field)));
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

// The token request's values, as sent and as logged.
struct TokenRequest {
    std::string userId;
    std::string deviceId;
    std::string merchant;
    std::string cardNumber;
    std::string expiry;  // without its first "/"
    std::string securityCode;
    std::vector<std::string> crypts;  // number, expiry, security code
    std::string signature;
};

std::string withoutFirstSlash(std::string text) {
    if (auto slash = text.find('/'); slash != std::string::npos) text.erase(slash, 1);
    return text;
}

void logTokenRequest(const TokenRequest& request, const std::map<std::string, std::string>& holder) {
    log(kSaveTokenBanner);
    log("userId: ", request.userId);
    log("merchant: ", request.merchant);
    log("signature: ", foundation::maskedSecret(request.signature));
    log("cardNumber: ", foundation::maskedCardNumber(request.cardNumber));
    log("cardExpiration: ", foundation::maskedSecret(request.expiry));
    log("cardSecurityCode: ", foundation::maskedSecret(request.securityCode));
    log("cardHolderInformation: ", dictionaryForLog(holder));
    log("cardNumberCrypt: ", request.crypts[0]);
    log("cardExpirationCrypt: ", request.crypts[1]);
    log("cardSecurityCodeCrypt: ", request.crypts[2]);
    log(kSaveTokenBanner);
}

std::string cardsForLog(const std::vector<ModelCardResult>& cards) {
    json list = json::array();
    for (const auto& card : cards) list.push_back(cardForLog(card));
    return list.dump();
}

}  // namespace

CardsController::FormDictionary CardsController::formDictionary() const {
    const std::string number = trimmedFieldText(txtCardNumber);
    FormDictionary form;
    form["cardNumber"] = foundation::withoutBlanks(number);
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

    // Each attempt reads the order's key afresh; storing the card first makes the attempt's encryptor,
    // which the authorisation after it uses too.
    paymentEncryptor.reset();
    if (tokenise) {
        saveCardToken(std::move(dataWallet), holder);
    } else {
        processPayment(std::move(dataWallet), std::nullopt);
    }
}

void CardsController::saveCardToken(FormDictionary dataWallet,
                                    const std::map<std::string, std::string>& holder) {
    const ModelOrder& order = *modelOrder;
    if (!paymentEncryptor) paymentEncryptor = std::make_shared<const CardEncryptor>(order.getPublicKey());
    auto encryptor = paymentEncryptor;
    json holderObject = json::object();
    for (const auto& [key, value] : holder) holderObject[key] = value;
    const std::string holderText = jsonString(holderObject).value_or("");

    TokenRequest request;
    request.userId = dataWallet["userId"];
    request.deviceId = dataWallet["deviceId"];
    request.cardNumber = dataWallet["cardNumber"];
    request.expiry = withoutFirstSlash(dataWallet["cardExpiration"]);
    request.securityCode = dataWallet["cardSecurityCode"];
    request.crypts = encryptor->encrypted("e: ", {request.cardNumber, request.expiry, request.securityCode});
    request.merchant = order.operation ? order.operation->merchant.value_or("") : std::string();
    // The digest joins the security code's crypt before the expiry's.
    const std::string digest = sha512Hex(request.merchant + request.crypts[0] + request.crypts[2] +
                                         request.crypts[1] + request.userId + request.deviceId);
    request.signature = encryptor->encrypted("e: ", digest);
    logTokenRequest(request, holder);

    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceUserVODODUV->save(
        request.signature, request.userId, request.deviceId, request.crypts[0], request.crypts[1],
        request.crypts[2], holderText,
        [self, encryptor, dataWallet = std::move(dataWallet)](bool onSuccess, ErrorModelPtr error,
                                                              std::optional<ModelCard> model) mutable {
            // The form copy, security code included, is handed on and dropped here.
            FormDictionary form = std::move(dataWallet);
            dataWallet.clear();
            // The authorisation goes on with the encryptor the token request used.
            self->paymentEncryptor = encryptor;
            self->cardTokenCreated(std::move(form), onSuccess, error, model);
        });
}

void CardsController::cardTokenCreated(FormDictionary dataWallet, bool onSuccess, const ErrorModelPtr& error,
                                       const std::optional<ModelCard>& model) {
    if (onSuccess && model && model->cards) log("cards: ", cardsForLog(*model->cards));
    if (onSuccess && model && model->cards && !model->cards->empty()) {
        const ModelCardResult card = model->cards->back();
        log("lastCard: ", cardsForLog({card}));
        saveOnLocalStorage(card);
        processPayment(std::move(dataWallet), card);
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
    processPayment(std::move(dataWallet), std::nullopt);
}

}  // namespace tarvo
