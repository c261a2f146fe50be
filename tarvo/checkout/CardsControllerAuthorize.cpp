/*
 * Turns the typed card form, the wallet and the order into one JSON authorisation request and
 * hands it to the payment service. The form is read once into a struct, then a second struct
 * collects the body's sections while one of three roads (stored card, just saved card, new card)
 * supplies the card data. The plan gate runs after the road and can still stop the payment, so the
 * sections are joined in a fixed order. Payments stopped before sending end in refusePayment, and
 * sent ones end in paymentResult, called from the service's callback.
 */
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/JsonString.h"
#include "tarvo/model/CardEncryptor.h"
#include "tarvo/platform/foundation/JsonEncoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tarvo/util/Sha512.h"

namespace tarvo {

using foundation::log;
using nlohmann::json;

namespace {

const std::string kProcessPaymentBanner = std::string(41, '=') + " PROCESS_PAYMENT " + std::string(39, '=');
const std::string kBodyBanner = std::string(31, '=') + "  PROCESS PAYMENT BODY " + std::string(30, '=');

// Takes its text by value, so the caller's string keeps its slashes: "12/27" comes back as "1227"
// while the form still holds "12/27".
std::string withoutSlashes(std::string text) {
    std::erase(text, '/');
    return text;
}

// An absent person becomes an empty object, while a present one always carries all nine keys, with
// "" for each value that is missing. A reader of the body can therefore tell "no person" from
// "person with blanks".
json personObject(const std::optional<ModelMerchantDataPerson>& person) {
    if (!person) return json::object();
    return json{{"name", person->firstName.value_or("")}, {"lastname", person->lastName.value_or("")},
                {"email", person->email.value_or("")},    {"address", person->address.value_or("")},
                {"zip", person->zip.value_or("")},        {"city", person->city.value_or("")},
                {"state", person->state.value_or("")},    {"country", person->country.value_or("")},
                {"phone", person->phone.value_or("")}};
}

}  // namespace

// Reports whether a plan and quota stand chosen, without changing the controller. The row indexes
// are checked against the lists as they are now, and the keys are filled in only when both rows
// hold.
CardsController::PlanGate CardsController::planGate() const {
    PlanGate gate;
    if (!enablePlanQuota) return gate;
    // An empty plan list shows no plan block, so there is nothing the user could choose.
    if (!modelQuotaPlan || !modelQuotaPlan->planes || modelQuotaPlan->planes->empty()) {
        // This outcome lets the payment through without a plan, unlike notChosen, which stops it.
        gate.outcome = PlanGate::Outcome::noPlanList;
        return gate;
    }
    // Set before the checks, so each early return below already means that the user still has to
    // choose.
    gate.outcome = PlanGate::Outcome::notChosen;
    // The choices are rows of lists that may have changed since; only rows of the current lists count,
    // and the placeholder row "0" is no plan.
    if (!dropDownPayTypeIndex || !dropDownDueTypeIndex) return gate;
    const auto planes = modelQuotaPlan->getPlanes();
    const int planRow = *dropDownPayTypeIndex;
    // The range tests come first because the key can be read only from an existing row. With 3
    // plans, rows 0 to 2 pass and row 3 counts as not chosen.
    if (planRow < 0 || planRow >= static_cast<int>(planes.size()) || planes[planRow].key == "0") return gate;
    // Quotas belong to one plan, so the plan row must be settled before its list can be fetched
    // and the quota row measured against it.
    const auto cuotas = modelQuotaPlan->getCuotas(planes[planRow].key);
    const int quotaRow = *dropDownDueTypeIndex;
    if (quotaRow < 0 || quotaRow >= static_cast<int>(cuotas.size())) return gate;
    gate.outcome = PlanGate::Outcome::chosen;
    gate.plan = planes[planRow].key;
    gate.quota = cuotas[quotaRow].key;
    return gate;
}

// The form values the authorisation reads, each once.
struct CardsController::PaymentForm {
    // Comes from the order, not from the form dictionary like the other values.
    std::string signaturePay;
    std::string userId;
    std::string deviceId;
    std::string cardNumber;
    std::string cardNumberFormat;
    std::string cardExpiration;
    std::string cardExpirationF;  // without its "/"
    std::string cardSecurityCode;
    std::string holderName;
    std::string holderLastname;
    std::string holderEmail;
    std::string holderDocType;
    std::string holderDocNumber;
};

// The request body as its sections are built, and what the wallet roads found on the way.
struct CardsController::AuthorizationRequest {
    // The sections start as empty objects because a default json value is null. A cardholder that
    // receives no field then goes out as {} and not as null.
    json body = json::object();
    json payment = json::object();
    json cardholder = json::object();
    json features = json::object();
    // Filled by the stored and just saved roads and read by writeWalletSections; on the new card
    // road these three members keep their initial values and are not sent.
    std::string cardPayToken;
    std::string cardPaySecurityToken;
    bool confirmed = false;
};

// Picks the encryptor and passes everything on. The stored one is used for a single attempt;
// without it, one is built from the order's public key, or from no key when there is no order.
void CardsController::processPayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard) {
    // After the token request, its encryptor; taken, so a later payment reads the order's key afresh.
    if (const auto attempt = std::exchange(paymentEncryptor, nullptr)) {
        authorizePayment(std::move(dataWallet), std::move(saveCard), *attempt);
        return;
    }
    const CardEncryptor encryptor(modelOrder ? modelOrder->getPublicKey() : std::nullopt);
    authorizePayment(std::move(dataWallet), std::move(saveCard), encryptor);
}

// Runs one payment from form to request. The steps depend on each other: the road fills the tokens
// before the wallet sections copy them, and each section must be complete before it is copied into
// the body.
void CardsController::authorizePayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard,
                                       const CardEncryptor& encryptor) {
    // The helpers below dereference the order and the merchant without testing them, so this check
    // has to stay ahead of them all.
    if (!modelOrder || !modelMerchant || !serviceVADEZ) {
        log("ProcessPayment.Fail");
        refusePayment(true);
        return;
    }
    const PaymentForm form = readPaymentForm(dataWallet);
    logPaymentForm(form);
    AuthorizationRequest request;
    writePurchaseSections(request);
    const auto road = choosePaymentRoad(saveCard);
    if (!road) {
        refusePayment(true);
        return;
    }
    if (*road == PaymentRoad::storedCard) takeStoredCard(form, request, encryptor);
    if (*road == PaymentRoad::justSavedCard) takeJustSavedCard(*saveCard, request);
    if (*road != PaymentRoad::newCard) writeWalletSections(form, request);
    log("processWithWallet: ", *road != PaymentRoad::newCard);
    if (*road == PaymentRoad::newCard) writeNewCardSections(form, request, encryptor);
    // These assignments copy. A field added to cardholder or payment after this point would not
    // reach the body.
    request.payment["cardholderInformation"] = request.cardholder;
    request.body["payment"] = request.payment;
    writeReservedPairs(request);
    // The gate may add planQuota to the features, so it runs before they are copied into the body.
    // Its answer is held back until the body has been logged, so a refused payment leaves its body
    // in the log too.
    const bool send = applyPlanGate(request);
    request.body["features"] = request.features;
    log(kBodyBanner);
    if (auto text = jsonString(foundation::maskedForLog(request.body))) log(*text);
    log(kBodyBanner);
    if (!send) {
        // No error text here, because the plan gate has its own alert for a missing choice.
        refusePayment(false);
        return;
    }
    sendAuthorization(form.signaturePay, request);
}

// Gathers the form values in one pass. Needs modelOrder to be set, which authorizePayment has
// checked.
CardsController::PaymentForm CardsController::readPaymentForm(const FormDictionary& dataWallet) const {
    // A missing key reads as "", so later steps treat an absent field and a blank one alike.
    auto value = [&](const char* key) {
        auto found = dataWallet.find(key);
        return found != dataWallet.end() ? found->second : std::string();
    };
    PaymentForm form;
    form.signaturePay = modelOrder->signaturePay();
    form.userId = value("userId");
    form.deviceId = value("deviceId");
    form.cardNumber = value("cardNumber");
    form.cardNumberFormat = value("cardNumberFormat");
    form.cardExpiration = value("cardExpiration");
    form.cardExpirationF = withoutSlashes(form.cardExpiration);
    form.cardSecurityCode = value("cardSecurityCode");
    form.holderName = value("cardHolderInformationName");
    form.holderLastname = value("cardHolderInformationLastname");
    form.holderEmail = value("cardHolderInformationEmail");
    form.holderDocType = value("cardHolderInformationDocType");
    form.holderDocNumber = value("cardHolderInformationDocNuamber");
    return form;
}

// Card numbers pass through maskedCardNumber; the signature, expiry and security code pass through
// maskedSecret. A new card field logged here needs the matching mask.
void CardsController::logPaymentForm(const PaymentForm& form) const {
    log(kProcessPaymentBanner);
    log("userId: ", form.userId);
    log("deviceId: ", form.deviceId);
    log("signaturePay: ", foundation::maskedSecret(form.signaturePay));
    log("cardNumber: ", foundation::maskedCardNumber(form.cardNumber));
    log("cardNumberFormat: ", foundation::maskedCardNumber(form.cardNumberFormat));
    log("cardExpiration: ", foundation::maskedSecret(form.cardExpiration));
    log("cardExpirationF: ", foundation::maskedSecret(form.cardExpirationF));
    log("cardSecurityCode: ", foundation::maskedSecret(form.cardSecurityCode));
    log("cardHolderInformationName: ", form.holderName);
    log("cardHolderInformationLastname: ", form.holderLastname);
    log("cardHolderInformationEmail: ", form.holderEmail);
    log("cardHolderInformationDocType: ", form.holderDocType);
    log("cardHolderInformationDocNuamber: ", form.holderDocNumber);
    log(kProcessPaymentBanner);
}

// Writes the parts of the body that are the same on every road: the operation with its three
// persons, and the settings.
void CardsController::writePurchaseSections(AuthorizationRequest& request) const {
    const ModelOrder& order = *modelOrder;
    const ModelMerchant& merchant = *modelMerchant;
    // Built as JSON values: names and e-mails are the user's own text.
    const json customer = personObject(merchant.data.customer);
    const json shipping = personObject(merchant.data.shipping);
    const json billing = personObject(merchant.data.billing);
    // Takes a pointer to the member wanted, so one lambda serves all three texts. An order without
    // an operation and an operation without that member both give "".
    auto orderText = [&](std::optional<std::string> ModelOrderOperationOperation::*member) {
        return order.operation ? (order.operation->operation.*member).value_or("") : std::string();
    };
    request.body["operation"] =
        json{{"number", order.getOperationNumber()},
             {"amount", orderText(&ModelOrderOperationOperation::amount)},
             {"currencyCode", orderText(&ModelOrderOperationOperation::currencyCode)},
             {"currencyNumeric", orderText(&ModelOrderOperationOperation::currencyNumeric)},
             {"productDescription", merchant.data.operation.productDescription},
             {"customer", customer},
             {"billing", billing},
             {"shipping", shipping}};
    request.body["settings"] =
        json{{"lenguage", merchant.settings.locale}, {"businessService", order.getBusinessService()}};
}

// Decides where the card data comes from by the carousel's page; an empty result means no payment
// is possible. With 3 cards, pages 0 to 2 are stored cards and page 3, one past the last card,
// means a just saved or a new card.
std::optional<CardsController::PaymentRoad> CardsController::choosePaymentRoad(
    const std::optional<ModelCardResult>& saveCard) {
    // Without a user code or with the wallet disabled, the carousel is not consulted at all.
    if (!modelOrder->existtUserCode() || !enabledWallet) return PaymentRoad::newCard;
    auto wallet = sliderWallet();
    const int page = wallet->getCurrentPageCards();
    const int count = static_cast<int>(wallet->cards.size());
    if (page == count) {
        // A saved card counts only with a token; otherwise the typed card data is used. This test
        // is also what lets authorizePayment dereference saveCard on the justSavedCard road.
        return saveCard && !saveCard->token.empty() ? PaymentRoad::justSavedCard : PaymentRoad::newCard;
    }
    if (page < 0 || page > count) {
        // The carousel stands between pages or past its end: no card to pay with.
        log("ProcessPayment.Fail: page ", page, " of ", count);
        return std::nullopt;
    }
    return PaymentRoad::storedCard;
}

// Takes token and confirmed flag from the card on the current page, then finds a security token:
// by registering the device when a code was typed, otherwise from local storage.
void CardsController::takeStoredCard(const PaymentForm& form, AuthorizationRequest& request,
                                     const CardEncryptor& encryptor) {
    auto wallet = sliderWallet();
    // The index is valid because storedCard is chosen only for 0 <= page < count, so the page must
    // not move between that choice and this line.
    const ModelCardResult card = wallet->cards[static_cast<std::size_t>(wallet->getCurrentPageCards())];
    request.cardPayToken = card.token;
    request.confirmed = card.confirmed;
    const std::string typedCode = txtCvv ? txtCvv->text() : std::string();
    log("====> StoreCard.Api.Storage");
    log("====> StoreCard.Api.Storage.Card.Token: ", foundation::maskedToken(request.cardPayToken));
    log("====> StoreCard.Api.Storage.Card.SecurityToken: ",
        card.securityToken ? foundation::maskedSecret(*card.securityToken) : std::string("NIL"));
    log("====> StoreCard.Api.Storage.Card.Confirmed: ", request.confirmed);
    log("====> StoreCard.Api.Storage.Card.txtCvv.text: ", foundation::maskedSecret(typedCode));
    if (!typedCode.empty()) {
        log("====> StoreCard.Api.Storage.Card.EntrySecurityTokenInput: ", typedCode.size());
        request.cardPaySecurityToken = registerDevice(form, request.cardPayToken, encryptor);
        return;
    }
    log("====> StoreCard.Api.Storage.Card.Without.EntrySecurityTokenInput");
    // When nothing is stored for this token, the security token stays empty and the payment still
    // goes on with "".
    if (auto stored = LocalStorageCardTokens::sharedInstance().first(request.cardPayToken)) {
        request.cardPaySecurityToken = stored->securityToken;
    } else {
        log("====> StoreCard.Api.Storage.Card.findOnLocalStorage: ",
            foundation::maskedSecret(request.cardPaySecurityToken));
    }
}

// Registers the device for the card and waits for the reply. Returns the card's security token, or
// "" on each failure path, so a failed registration does not itself stop the payment.
std::string CardsController::registerDevice(const PaymentForm& form, const std::string& cardPayToken,
                                            const CardEncryptor& encryptor) {
    const std::string codeCrypt = encryptor.encrypted("====> StoreCard.Api.Error: ", form.cardSecurityCode);
    // The signature is the SHA-512 hex text of merchant id, card token, user id and device id,
    // joined in that order without separators and then encrypted. Changing the order or adding a
    // separator changes the hash.
    const std::string signature = encryptor.encrypted(
        "eDeleteApiCard: ",
        sha512Hex(modelOrder->getMerchantId() + cardPayToken + form.userId + form.deviceId));
    // Bounded by the client's own deadline: past it the payment goes on without a security token.
    const auto registration =
        serviceUserVODODUV->saveDeviceSync(signature, form.deviceId, form.userId, cardPayToken, codeCrypt);
    if (!registration.onSuccess) {
        log("serviceDeviceData.e2: ",
            registration.error ? registration.error->localizedDescription() : std::string());
        return {};
    }
    // Stays empty if decoding throws, so both catch blocks only log and the test after them
    // handles the failure.
    std::optional<ModelCard> reply;
    try {
        reply = foundation::decodeJson<ModelCard>(registration.model.value_or(foundation::Data{}));
    } catch (const foundation::DecodingError& error) {
        log("serviceDeviceData.e1: ", error.localizedDescription());
    } catch (const std::exception& error) {
        log("serviceDeviceData.e1: ", error.what());
    }
    if (!reply) return {};
    if (!reply->success) {
        log("serviceDeviceData.e0: ", reply->message);
        return {};
    }
    // Every card of the token is kept; the last one's security token pays.
    std::string securityToken;
    log(std::string(66, '='));
    for (const auto& c : reply->cards.value_or(std::vector<ModelCardResult>{})) {
        log("c: ", cardForLog(c).dump());
        if (c.token == cardPayToken) {
            saveOnLocalStorage(c);
            // Each match overwrites the one before, so a last match without a security token
            // leaves "".
            securityToken = c.securityToken.value_or("");
        }
    }
    log(std::string(66, '='));
    return securityToken;
}

// The card brings its own security token, so this road needs neither a device registration nor
// local storage.
void CardsController::takeJustSavedCard(const ModelCardResult& saveCard,
                                        AuthorizationRequest& request) const {
    request.cardPayToken = saveCard.token;
    request.cardPaySecurityToken = saveCard.securityToken.value_or("");
    request.confirmed = saveCard.confirmed;
    log("====> StoreCard.Api.New.Remember");
    log("====> StoreCard.Api.New.Remember.cardPayToken: ", foundation::maskedToken(request.cardPayToken));
    log("====> StoreCard.Api.New.Remember.cardPaySecurityToken: ",
        foundation::maskedSecret(request.cardPaySecurityToken));
}

// Copies what the stored or just saved road has put into the request, so it must run after one of
// them. Payment then carries tokens instead of encrypted card fields.
void CardsController::writeWalletSections(const PaymentForm& form, AuthorizationRequest& request) const {
    request.features["wallet"] = json{{"deviceID", form.deviceId}, {"confirmed", request.confirmed}};
    request.payment["token"] = request.cardPayToken;
    request.payment["securityToken"] = request.cardPaySecurityToken;
    if (const auto& person = modelMerchant->data.customer) {
        request.cardholder["name"] = person->firstName.value_or("");
        request.cardholder["lastname"] = person->lastName.value_or("");
    }
}

void CardsController::writeNewCardSections(const PaymentForm& form, AuthorizationRequest& request,
                                           const CardEncryptor& encryptor) const {
    std::string rule;
    for (int i = 0; i < 6; ++i) rule += "cardNumber";
    log(rule);
    log("cardNumber: ", foundation::maskedCardNumber(form.cardNumber));
    log("cardNumberFormat: ", foundation::maskedCardNumber(form.cardNumberFormat));
    log(rule);
    // Card fields go out only as ciphertexts: after a failure the rest stay empty, never clear.
    const auto crypts = encryptor.encrypted("eProcessWithWallet: ",
                                            {form.cardNumber, form.cardExpirationF, form.cardSecurityCode});
    log("cardPayNumberCrypt: ", crypts[0]);
    log("cardPayExpirationCrypt: ", crypts[1]);
    log("cardPaySecurityCodeCrypt: ", crypts[2]);
    request.payment["cardNumber"] = crypts[0];
    request.payment["expiryDate"] = crypts[1];
    request.payment["securityCode"] = crypts[2];

    const auto& person = modelMerchant->data.customer;
    // Typed text wins, then the customer's value. With a blank field and a customer lacking an
    // e-mail, the key is sent as ""; with no customer at all, the key is left out.
    auto holderValue = [&](const char* key, const std::string& typed,
                           std::optional<std::string> ModelMerchantDataPerson::*fallback) {
        if (!typed.empty()) {
            request.cardholder[key] = typed;
        } else if (person) {
            request.cardholder[key] = ((*person).*fallback).value_or("");
        }
    };
    holderValue("name", form.holderName, &ModelMerchantDataPerson::firstName);
    holderValue("lastname", form.holderLastname, &ModelMerchantDataPerson::lastName);
    holderValue("email", form.holderEmail, &ModelMerchantDataPerson::email);
    // The document fields have no customer value to fall back on, so blank ones are left out.
    if (!form.holderDocType.empty()) request.cardholder["documentType"] = form.holderDocType;
    if (!form.holderDocNumber.empty()) request.cardholder["documentNumber"] = form.holderDocNumber;
}

void CardsController::writeReservedPairs(AuthorizationRequest& request) const {
    // Starts as an array so that a merchant without pairs sends [] and not null.
    json reserved = json::array();
    for (const auto& pair : modelMerchant->features.reserved) {
        reserved.push_back(json{{"name", pair.name}, {"value", pair.value}});
    }
    request.features["reserved"] = reserved;
}

// Returns whether the payment may be sent. Disabled quotas and an empty plan list both let it pass
// without planQuota; only a list with no valid choice stops it.
bool CardsController::applyPlanGate(AuthorizationRequest& request) {
    if (!enablePlanQuota) {
        log("ChoosePlansCuotas.Fail: NotenablePlanQuota");
        return true;
    }
    log("ChoosePlansCuotas.enablePlanQuota.Yes");
    const PlanGate gate = planGate();
    if (gate.outcome == PlanGate::Outcome::noPlanList) {
        log("ChoosePlansCuotas.Fail: NotmodelQuotaPlan");
        return true;
    }
    log(".ChoosePlansCuotas.Exists.ModelQuotaPlan");
    if (gate.outcome != PlanGate::Outcome::chosen) {
        if (auto alert = alertPlanesInfo()) present(alert, true);
        log("ChoosePlansCuotas.Fail: NotSelectedIndex");
        return false;
    }
    request.features["planQuota"] = json{{"plan", gate.plan}, {"quota", gate.quota}};
    log("idPlan: ", gate.plan);
    log("idQuota: ", gate.quota);
    log("ChoosePlansCuotas.Success");
    return true;
}

void CardsController::sendAuthorization(const std::string& signaturePay,
                                        const AuthorizationRequest& request) {
    // Disabled before the call, so the button cannot start a second payment while this one is on
    // its way.
    if (uibtnPay) uibtnPay->setEnabled(false);
    // The callback holds this shared pointer, which keeps the controller alive until the service
    // lets go of the callback. shared_from_this needs the controller to be owned by a shared_ptr
    // already.
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceVADEZ->makePaymentAuthorize(
        signaturePay, request.body,
        [self](bool onSuccess, ErrorModelPtr error, std::optional<ModelPayment> modelPayment) {
            self->paymentResult(onSuccess, error, modelPayment);
        });
}

// Closes a payment that was not sent: the host gets an empty result, the loading views stop and
// the in-flight flag is cleared. With errorText false, the message label keeps the text it had.
void CardsController::refusePayment(bool errorText) {
    if (auto host = tarvoProtocol()) host->onPaymentResult(std::nullopt);
    removeLoadingPayment();
    if (idicatorViewPayment) idicatorViewPayment->stopAnimating();
    if (errorText && viewMessageError) viewMessageError->setText("Ocurrio un error");
    // Cleared after the host has been told, so during the host's onPaymentResult call the flag has
    // not yet been reset here.
    paymentInFlight = false;
    log("sendToProcessPayment: Fail");
}

}  // namespace tarvo
