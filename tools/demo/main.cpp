// The demo host: one purchase at the service level against the engine simulator, run in this process
// on the loopback interface. It creates the order, looks up the plans and payment fields for the card's
// BIN, encrypts the card fields with the order's RSA public key and asks for the authorisation,
// printing each step's outcome. Card data is printed masked.
//
//   tarvo-demo [card-number]    (default: the simulator's approved test card)

#include <cstdlib>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/model/ModelQuotaPlan.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/foundation/Uuid.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSAError.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace {

using namespace tarvo;
using nlohmann::json;

void say(const std::string& line) {
    std::cout << line << std::endl;
}

std::string outcomeText(bool success, const ErrorModelPtr& error) {
    if (success) return "ok";
    return "failed (" +
           (error ? error->statusCode() + (error->localizedDescription().empty()
                                               ? std::string()
                                               : ": " + error->localizedDescription())
                  : std::string("no error")) +
           ")";
}

// Pumps the main queue until the completion has run.
bool await(const bool& done) {
    return foundation::RunLoop::main().runUntil([&] { return done; }, 60);
}

ModelMerchant purchase() {
    ModelMerchantDataPerson customer("Ana", "Quispe", "ana.quispe@example.pe", "Av. Arequipa 123", "15001",
                                     "Lima", "Lima", "PE", "999888777");
    ModelMerchantData data(
        ModelMerchantDataOperation("DEMO-0001", "150.50", {"PEN", "S/"}, "Zapatillas de running"),
        std::nullopt, std::nullopt, customer, "");
    return ModelMerchant(
        std::move(data), ModelMerchantSettings("es_PE", "9011", {"VISA", "MSCD", "AMEX"}),
        ModelMerchantFeatures(ModelMerchantFeaturesWallet("demo-user"), {{"canal", "app"}}, true));
}

json person(const std::optional<ModelMerchantDataPerson>& p) {
    if (!p) return json::object();
    return {{"name", p->firstName.value_or("")}, {"lastname", p->lastName.value_or("")},
            {"email", p->email.value_or("")},    {"address", p->address.value_or("")},
            {"zip", p->zip.value_or("")},        {"city", p->city.value_or("")},
            {"state", p->state.value_or("")},    {"country", p->country.value_or("")},
            {"phone", p->phone.value_or("")}};
}

std::string encrypt(const PublicKey& key, const std::string& clear) {
    return ClearMessage(clear, foundation::StringEncoding::utf8)
        .encrypted(key, padding::PKCS1)
        ->base64String();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cardNumber = argc > 1 ? argv[1] : std::string(enginesim::TestCards::approved);
    const std::string expiry = "12/30";
    const std::string securityCode = "123";
    const std::string bin = cardNumber.substr(0, 6);
    try {
        // What the library itself logs is shown indented.
        foundation::setLogSink([](const std::string& line) { std::cout << "    | " << line << std::endl; });
        foundation::RunLoop::main().adoptCurrentThread();
        ui::Device::current().setIdentifierForVendor(foundation::uuidString());

        say("Tarvo Checkout demo: one purchase against the engine simulator");
        enginesim::EngineSimulator simulator;
        foundation::UrlSession::Configuration session;
        session.additionalCaFile = simulator.caFile();
        foundation::UrlSession::shared().setConfiguration(session);
        ServiceVADEZ::setEndpoint(simulator.paymentEngineUrl());
        say("[1/5] Payment engine at " + simulator.paymentEngineUrl() + " (TLS, test CA " +
            simulator.caFile() + ")");

        const ModelMerchant merchant = purchase();
        const ServiceVADEZ service(merchant.settings.identifier, merchant.getSignature());

        bool done = false;
        std::optional<ModelOrder> order;
        service.loadGenerateOrder(merchant,
                                  [&](bool success, ErrorModelPtr error, std::optional<ModelOrder> result) {
                                      say("[2/5] Order " + merchant.data.operation.operationNumber + ": " +
                                          outcomeText(success, error));
                                      order = std::move(result);
                                      done = true;
                                  });
        if (!await(done) || !order) return 1;
        const auto publicKeyPem = order->getPublicKey();
        say("      merchant " + order->getMerchantId() + ", " + order->getBusinessService() +
            ", wallet user " + order->getUserCode() + ", public key " +
            (publicKeyPem ? "received" : "missing"));

        done = false;
        std::optional<ModelQuotaPlan> plans;
        service.getPlanesCuotas(
            bin, [&](bool success, ErrorModelPtr error, std::optional<foundation::Data> bytes) {
                say("[3/5] Plans for BIN " + bin + ": " + outcomeText(success, error));
                if (success && bytes) {
                    try {
                        plans = foundation::decodeJson<ModelQuotaPlan>(*bytes);
                    } catch (const foundation::DecodingError& decoding) {
                        say("      the plan reply does not decode: " + decoding.localizedDescription());
                    }
                }
                done = true;
            });
        if (!await(done)) return 1;
        std::string plan;
        std::string quota;
        if (plans) {
            for (const auto& row : plans->getPlanes()) {
                std::string quotas;
                for (const auto& q : plans->getCuotas(row.key))
                    quotas += (quotas.empty() ? "" : ", ") + q.value;
                say("      plan " + row.key + " \"" + row.value + "\"" +
                    (quotas.empty() ? "" : ": " + quotas));
            }
            plan = plans->getKey(1);
            quota = plans->getQuotaKey(plan, 0);
        }

        done = false;
        service.getPaymentFields(
            bin, [&](bool success, ErrorModelPtr error, std::optional<ModelPaymentFields> fields) {
                say("[4/5] Payment fields for BIN " + bin + ": " + outcomeText(success, error));
                if (fields) {
                    auto name = [](StatusField s) {
                        switch (s) {
                            case StatusField::hidden:
                                return "hidden";
                            case StatusField::visible:
                                return "visible";
                            case StatusField::editable:
                                return "editable";
                            case StatusField::undefined:
                                return "undefined";
                        }
                        return "?";
                    };
                    say(std::string("      holder name ") + name(fields->statusHolderName()) + ", document " +
                        name(fields->statusDocument()) + ", e-mail " + name(fields->statusEmail()));
                }
                done = true;
            });
        if (!await(done)) return 1;

        // The card fields go out encrypted with the order's key, as the card form sends them.
        std::string numberCrypt, expiryCrypt, codeCrypt;
        if (publicKeyPem) {
            auto key = PublicKey::fromPemEncoded(*publicKeyPem);
            numberCrypt = encrypt(*key, cardNumber);
            expiryCrypt = encrypt(*key, "1230");
            codeCrypt = encrypt(*key, securityCode);
        }
        const auto& operation = order->operation;
        auto orderText = [&](auto member) {
            return operation ? (operation->operation.*member).value_or("") : std::string();
        };
        json features{{"reserved", json::array()}};
        for (const auto& pair : merchant.features.reserved)
            features["reserved"].push_back({{"name", pair.name}, {"value", pair.value}});
        if (!plan.empty() && !quota.empty()) features["planQuota"] = {{"plan", plan}, {"quota", quota}};
        const json body{
            {"operation",
             {{"number", order->getOperationNumber()},
              {"amount", orderText(&ModelOrderOperationOperation::amount)},
              {"currencyCode", orderText(&ModelOrderOperationOperation::currencyCode)},
              {"currencyNumeric", orderText(&ModelOrderOperationOperation::currencyNumeric)},
              {"productDescription", merchant.data.operation.productDescription},
              {"customer", person(merchant.data.customer)},
              {"billing", person(merchant.data.billing)},
              {"shipping", person(merchant.data.shipping)}}},
            {"settings",
             {{"lenguage", merchant.settings.locale}, {"businessService", order->getBusinessService()}}},
            {"payment",
             {{"cardNumber", numberCrypt},
              {"expiryDate", expiryCrypt},
              {"securityCode", codeCrypt},
              {"cardholderInformation",
               {{"name", "Ana"},
                {"lastname", "Quispe"},
                {"email", "ana.quispe@example.pe"},
                {"documentType", "DNI"},
                {"documentNumber", "45678912"}}}}},
            {"features", features}};
        say("      card " + foundation::maskedCardNumber(cardNumber) + ", expiry " + expiry +
            ", security code *** encrypted with the order's key" +
            (plan.empty() ? "" : "; plan " + plan + ", instalment " + quota));

        done = false;
        int status = 1;
        service.makePaymentAuthorize(
            order->signaturePay(), body,
            [&](bool success, ErrorModelPtr error, std::optional<ModelPayment> payment) {
                say("[5/5] Authorisation: " + outcomeText(success, error));
                if (payment && payment->payment) {
                    const auto& verdict = *payment->payment;
                    say(std::string("      payment ") + (verdict.accepted ? "ACCEPTED" : "DECLINED") + " (" +
                        verdict.resultCode + " " + verdict.resultMessage + ")");
                }
                status = error && error->statusCode() == "1009" ? 1 : 0;
                done = true;
            });
        if (!await(done)) return 1;
        say("Demo finished.");
        return status;
    } catch (const TarvoRSAError& error) {
        say(std::string("RSA failure: ") + error.what());
    } catch (const std::exception& error) {
        say(std::string("Failure: ") + error.what());
    }
    return 1;
}
