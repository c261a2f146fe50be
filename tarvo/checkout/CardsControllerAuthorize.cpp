#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/JsonString.h"
#include "tarvo/checkout/OrderEncryption.h"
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

std::string withoutSlashes(std::string text) {
    std::erase(text, '/');
    return text;
}

json personObject(const std::optional<ModelMerchantDataPerson>& person) {
    if (!person) return json::object();
    return json{{"name", person->firstName.value_or("")}, {"lastname", person->lastName.value_or("")},
                {"email", person->email.value_or("")},    {"address", person->address.value_or("")},
                {"zip", person->zip.value_or("")},        {"city", person->city.value_or("")},
                {"state", person->state.value_or("")},    {"country", person->country.value_or("")},
                {"phone", person->phone.value_or("")}};
}

// A wallet card for the console: its token and security token never in clear.
std::string cardForLog(const ModelCardResult& card) {
    auto value = foundation::encodeJson(card);
    if (value.contains("token")) value["token"] = foundation::maskedToken(card.token);
    if (card.securityToken) value["securityToken"] = foundation::maskedSecret(*card.securityToken);
    return value.dump();
}

enum class PaymentRoad { newCard, storedCard, justSavedCard };

}  // namespace

CardsController::PlanGate CardsController::planGate() const {
    PlanGate gate;
    if (!enablePlanQuota) return gate;
    // An empty plan list shows no plan block, so there is nothing the user could choose.
    if (!modelQuotaPlan || !modelQuotaPlan->planes || modelQuotaPlan->planes->empty()) {
        gate.outcome = PlanGate::Outcome::noPlanList;
        return gate;
    }
    gate.outcome = PlanGate::Outcome::notChosen;
    // The choices are rows of lists that may have changed since; only rows of the current lists count,
    // and the placeholder row "0" is no plan.
    if (!dropDownPayTypeIndex || !dropDownDueTypeIndex) return gate;
    const auto planes = modelQuotaPlan->getPlanes();
    const int planRow = *dropDownPayTypeIndex;
    if (planRow < 0 || planRow >= static_cast<int>(planes.size()) || planes[planRow].key == "0") return gate;
    const auto cuotas = modelQuotaPlan->getCuotas(planes[planRow].key);
    const int quotaRow = *dropDownDueTypeIndex;
    if (quotaRow < 0 || quotaRow >= static_cast<int>(cuotas.size())) return gate;
    gate.outcome = PlanGate::Outcome::chosen;
    gate.plan = planes[planRow].key;
    gate.quota = cuotas[quotaRow].key;
    return gate;
}

void CardsController::processPayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard) {
    if (!modelOrder || !modelMerchant || !serviceVADEZ) {
        log("ProcessPayment.Fail");
        refusePayment(true);
        return;
    }
    const ModelOrder& order = *modelOrder;
    const ModelMerchant& merchant = *modelMerchant;
    auto form = [&](const char* key) {
        auto found = dataWallet.find(key);
        return found != dataWallet.end() ? found->second : std::string();
    };

    const std::string signaturePay = order.signaturePay();
    const std::string userId = form("userId");
    const std::string deviceId = form("deviceId");
    const std::string cardNumber = form("cardNumber");
    const std::string cardNumberFormat = form("cardNumberFormat");
    const std::string cardExpiration = form("cardExpiration");
    const std::string cardExpirationF = withoutSlashes(cardExpiration);
    const std::string cardSecurityCode = form("cardSecurityCode");
    const std::string holderName = form("cardHolderInformationName");
    const std::string holderLastname = form("cardHolderInformationLastname");
    const std::string holderEmail = form("cardHolderInformationEmail");
    const std::string holderDocType = form("cardHolderInformationDocType");
    const std::string holderDocNumber = form("cardHolderInformationDocNuamber");

    log(kProcessPaymentBanner);
    log("userId: ", userId);
    log("deviceId: ", deviceId);
    log("signaturePay: ", foundation::maskedSecret(signaturePay));
    log("cardNumber: ", foundation::maskedCardNumber(cardNumber));
    log("cardNumberFormat: ", foundation::maskedCardNumber(cardNumberFormat));
    log("cardExpiration: ", foundation::maskedSecret(cardExpiration));
    log("cardExpirationF: ", foundation::maskedSecret(cardExpirationF));
    log("cardSecurityCode: ", foundation::maskedSecret(cardSecurityCode));
    log("cardHolderInformationName: ", holderName);
    log("cardHolderInformationLastname: ", holderLastname);
    log("cardHolderInformationEmail: ", holderEmail);
    log("cardHolderInformationDocType: ", holderDocType);
    log("cardHolderInformationDocNuamber: ", holderDocNumber);
    log(kProcessPaymentBanner);

    // Built as JSON values: names and e-mails are the user's own text.
    json body = json::object();
    const json customer = personObject(merchant.data.customer);
    const json shipping = personObject(merchant.data.shipping);
    const json billing = personObject(merchant.data.billing);
    auto orderText = [&](std::optional<std::string> ModelOrderOperationOperation::*member) {
        return order.operation ? (order.operation->operation.*member).value_or("") : std::string();
    };
    body["operation"] = json{{"number", order.getOperationNumber()},
                             {"amount", orderText(&ModelOrderOperationOperation::amount)},
                             {"currencyCode", orderText(&ModelOrderOperationOperation::currencyCode)},
                             {"currencyNumeric", orderText(&ModelOrderOperationOperation::currencyNumeric)},
                             {"productDescription", merchant.data.operation.productDescription},
                             {"customer", customer},
                             {"billing", billing},
                             {"shipping", shipping}};
    body["settings"] =
        json{{"lenguage", merchant.settings.locale}, {"businessService", order.getBusinessService()}};

    PaymentRoad road = PaymentRoad::newCard;
    int page = 0;
    if (order.existtUserCode() && enabledWallet) {
        auto wallet = sliderWallet();
        page = wallet->getCurrentPageCards();
        const int count = static_cast<int>(wallet->cards.size());
        if (page != count) {
            if (page < 0 || page > count) {
                // The carousel stands between pages or past its end: no card to pay with.
                log("ProcessPayment.Fail: page ", page, " of ", count);
                refusePayment(true);
                return;
            }
            road = PaymentRoad::storedCard;
        } else if (saveCard && !saveCard->token.empty()) {
            road = PaymentRoad::justSavedCard;
        }
    }

    json payment = json::object();
    json cardholder = json::object();
    json features = json::object();
    bool processWithWallet = false;
    std::string cardPayToken;
    std::string cardPaySecurityToken;
    bool confirmed = false;

    if (road == PaymentRoad::storedCard) {
        const ModelCardResult card = sliderWallet()->cards[static_cast<size_t>(page)];
        cardPayToken = card.token;
        confirmed = card.confirmed;
        const std::string typedCode = txtCvv ? txtCvv->text() : std::string();
        log("====> StoreCard.Api.Storage");
        log("====> StoreCard.Api.Storage.Card.Token: ", foundation::maskedToken(cardPayToken));
        log("====> StoreCard.Api.Storage.Card.SecurityToken: ",
            card.securityToken ? foundation::maskedSecret(*card.securityToken) : std::string("NIL"));
        log("====> StoreCard.Api.Storage.Card.Confirmed: ", confirmed);
        log("====> StoreCard.Api.Storage.Card.txtCvv.text: ", foundation::maskedSecret(typedCode));
        if (!typedCode.empty()) {
            log("====> StoreCard.Api.Storage.Card.EntrySecurityTokenInput: ", typedCode.size());
            std::string codeCrypt;
            try {
                if (auto key = orderPublicKey(order)) codeCrypt = encryptedBase64(*key, cardSecurityCode);
            } catch (const std::exception& error) {
                log("====> StoreCard.Api.Error: ", error.what());
            }
            std::string signature;
            try {
                if (auto key = orderPublicKey(order)) {
                    signature = encryptedBase64(
                        *key, sha512Hex(order.getMerchantId() + cardPayToken + userId + deviceId));
                }
            } catch (const std::exception& error) {
                log("eDeleteApiCard: ", error.what());
            }
            // Bounded by the client's own deadline: past it the payment goes on without a security token.
            const auto registration =
                serviceUserVODODUV->saveDeviceSync(signature, deviceId, userId, cardPayToken, codeCrypt);
            if (!registration.onSuccess) {
                log("serviceDeviceData.e2: ",
                    registration.error ? registration.error->localizedDescription() : std::string());
            } else {
                std::optional<ModelCard> reply;
                try {
                    reply =
                        foundation::decodeJson<ModelCard>(registration.model.value_or(foundation::Data{}));
                } catch (const foundation::DecodingError& error) {
                    log("serviceDeviceData.e1: ", error.localizedDescription());
                } catch (const std::exception& error) {
                    log("serviceDeviceData.e1: ", error.what());
                }
                if (reply && !reply->success) {
                    log("serviceDeviceData.e0: ", reply->message);
                } else if (reply) {
                    log(std::string(66, '='));
                    for (const auto& c : reply->cards.value_or(std::vector<ModelCardResult>{})) {
                        log("c: ", cardForLog(c));
                        if (c.token == cardPayToken) {
                            saveOnLocalStorage(c);
                            cardPaySecurityToken = c.securityToken.value_or("");
                        }
                    }
                    log(std::string(66, '='));
                }
            }
        } else {
            log("====> StoreCard.Api.Storage.Card.Without.EntrySecurityTokenInput");
            if (auto stored = LocalStorageCardTokens::sharedInstance().first(cardPayToken)) {
                cardPaySecurityToken = stored->securityToken;
            } else {
                log("====> StoreCard.Api.Storage.Card.findOnLocalStorage: ",
                    foundation::maskedSecret(cardPaySecurityToken));
            }
        }
    } else if (road == PaymentRoad::justSavedCard) {
        cardPayToken = saveCard->token;
        cardPaySecurityToken = saveCard->securityToken.value_or("");
        confirmed = saveCard->confirmed;
        log("====> StoreCard.Api.New.Remember");
        log("====> StoreCard.Api.New.Remember.cardPayToken: ", foundation::maskedToken(cardPayToken));
        log("====> StoreCard.Api.New.Remember.cardPaySecurityToken: ",
            foundation::maskedSecret(cardPaySecurityToken));
    }

    if (road != PaymentRoad::newCard) {
        features["wallet"] = json{{"deviceID", deviceId}, {"confirmed", confirmed}};
        payment["token"] = cardPayToken;
        payment["securityToken"] = cardPaySecurityToken;
        if (const auto& person = merchant.data.customer) {
            cardholder["name"] = person->firstName.value_or("");
            cardholder["lastname"] = person->lastName.value_or("");
        }
        processWithWallet = true;
    }
    log("processWithWallet: ", processWithWallet);

    if (!processWithWallet) {
        std::string cardPayNumberCrypt;
        std::string cardPayExpirationCrypt;
        std::string cardPaySecurityCodeCrypt;
        std::string rule;
        for (int i = 0; i < 6; ++i) rule += "cardNumber";
        log(rule);
        log("cardNumber: ", foundation::maskedCardNumber(cardNumber));
        log("cardNumberFormat: ", foundation::maskedCardNumber(cardNumberFormat));
        log(rule);
        // Card fields go out only as ciphertexts: after a failure the rest stay empty, never clear.
        try {
            if (auto key = orderPublicKey(order)) {
                cardPayNumberCrypt = encryptedBase64(*key, cardNumber);
                cardPayExpirationCrypt = encryptedBase64(*key, cardExpirationF);
                cardPaySecurityCodeCrypt = encryptedBase64(*key, cardSecurityCode);
            }
        } catch (const std::exception& error) {
            log("eProcessWithWallet: ", error.what());
        }
        log("cardPayNumberCrypt: ", cardPayNumberCrypt);
        log("cardPayExpirationCrypt: ", cardPayExpirationCrypt);
        log("cardPaySecurityCodeCrypt: ", cardPaySecurityCodeCrypt);
        payment["cardNumber"] = cardPayNumberCrypt;
        payment["expiryDate"] = cardPayExpirationCrypt;
        payment["securityCode"] = cardPaySecurityCodeCrypt;

        const auto& person = merchant.data.customer;
        auto holderValue = [&](const char* key, const std::string& typed,
                               std::optional<std::string> ModelMerchantDataPerson::*fallback) {
            if (!typed.empty()) {
                cardholder[key] = typed;
            } else if (person) {
                cardholder[key] = ((*person).*fallback).value_or("");
            }
        };
        holderValue("name", holderName, &ModelMerchantDataPerson::firstName);
        holderValue("lastname", holderLastname, &ModelMerchantDataPerson::lastName);
        holderValue("email", holderEmail, &ModelMerchantDataPerson::email);
        if (!holderDocType.empty()) cardholder["documentType"] = holderDocType;
        if (!holderDocNumber.empty()) cardholder["documentNumber"] = holderDocNumber;
    }

    payment["cardholderInformation"] = cardholder;
    body["payment"] = payment;

    json reserved = json::array();
    for (const auto& pair : merchant.features.reserved) {
        reserved.push_back(json{{"name", pair.name}, {"value", pair.value}});
    }
    features["reserved"] = reserved;

    bool send = true;
    if (!enablePlanQuota) {
        log("ChoosePlansCuotas.Fail: NotenablePlanQuota");
    } else {
        log("ChoosePlansCuotas.enablePlanQuota.Yes");
        const PlanGate gate = planGate();
        if (gate.outcome == PlanGate::Outcome::noPlanList) {
            log("ChoosePlansCuotas.Fail: NotmodelQuotaPlan");
        } else {
            log(".ChoosePlansCuotas.Exists.ModelQuotaPlan");
            if (gate.outcome == PlanGate::Outcome::chosen) {
                features["planQuota"] = json{{"plan", gate.plan}, {"quota", gate.quota}};
                log("idPlan: ", gate.plan);
                log("idQuota: ", gate.quota);
                log("ChoosePlansCuotas.Success");
            } else {
                if (auto alert = alertPlanesInfo()) present(alert, true);
                log("ChoosePlansCuotas.Fail: NotSelectedIndex");
                send = false;
            }
        }
    }
    body["features"] = features;

    log(kBodyBanner);
    if (auto text = jsonString(foundation::maskedForLog(body))) log(*text);
    log(kBodyBanner);

    if (!send) {
        refusePayment(false);
        return;
    }
    if (uibtnPay) uibtnPay->setEnabled(false);
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    serviceVADEZ->makePaymentAuthorize(
        signaturePay, body,
        [self](bool onSuccess, ErrorModelPtr error, std::optional<ModelPayment> modelPayment) {
            self->paymentResult(onSuccess, error, modelPayment);
        });
}

void CardsController::refusePayment(bool errorText) {
    if (auto host = tarvoProtocol()) host->onPaymentResult(std::nullopt);
    removeLoadingPayment();
    if (idicatorViewPayment) idicatorViewPayment->stopAnimating();
    if (errorText && viewMessageError) viewMessageError->setText("Ocurrio un error");
    paymentInFlight = false;
    log("sendToProcessPayment: Fail");
}

}  // namespace tarvo
