#include "tarvo/service/ServiceVADEZ.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/service/RequestApp.h"

namespace tarvo {

using foundation::DispatchQueue;
using foundation::UrlRequest;
using foundation::UrlSessionResult;
using nlohmann::json;

namespace {

std::mutex& endpointMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& endpointStorage() {
    static std::string endpoint = "https://localhost/payment-engine-rest";
    return endpoint;
}

const std::string kOrderBanner = std::string(48, '=') + " GENERATE ORDER " + std::string(43, '=');

UrlRequest jsonRequest(const std::string& path, const char* method) {
    UrlRequest request(ServiceVADEZ::endpoint() + path);
    request.httpMethod = method;
    return request;
}

// Serialises and sends `body`; `onReply` runs on the session's worker. A body that cannot be
// serialised is never sent: `completion` gets "1009" with the serialiser's message, on the main queue.
template <class Result>
void sendJson(UrlRequest request, const json& body, const ServiceCompletion<Result>& completion,
              std::function<void(UrlSessionResult)> onReply) {
    auto text = service::serialiseBody(body);
    if (!text.text) {
        auto error = service::makeError(service::kTransportFailure, text.error);
        DispatchQueue::main().async([completion, error] { completion(false, error, std::nullopt); });
        return;
    }
    request.httpBody = foundation::dataFromString(*text.text);
    foundation::UrlSession::shared().dataTask(std::move(request), std::move(onReply))->resume();
}

// Decoding operations after a 200 reply: "666", a refusal from the record's own code and message, or
// the record. The authorisation keeps the record beside a refusal; the others drop it.
template <class Record>
void deliverRecord(const UrlSessionResult& result, const ServiceCompletion<Record>& completion,
                   bool keepRefusedRecord, const std::function<void(const char*)>& tag = {}) {
    if (auto failure = service::transportFailure(result)) {
        if (tag && result.error == std::nullopt)
            tag(result.response ? "makePaymentAuthorize.error1" : "makePaymentAuthorize.error2");
        completion(false, failure, std::nullopt);
        return;
    }
    auto decoded = service::decodeReply<Record>(*result.data);
    if (auto* error = std::get_if<ErrorModelPtr>(&decoded)) {
        if (tag) tag("makePaymentAuthorize.error3");
        completion(false, *error, std::nullopt);
        return;
    }
    Record record = std::move(std::get<Record>(decoded));
    if (!record.success) {
        if (tag) tag("makePaymentAuthorize.error0");
        auto error = service::makeError(record.messageCode, record.message);
        completion(false, error, keepRefusedRecord ? std::optional<Record>(std::move(record)) : std::nullopt);
        return;
    }
    if (tag) tag("makePaymentAuthorize.success");
    completion(true, nullptr, std::move(record));
}

std::string uppercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

ServiceVADEZ::ServiceVADEZ(std::string merchant, std::string signature)
    : merchant_(std::move(merchant)), signature_(std::move(signature)) {}

std::shared_ptr<ServiceVADEZ> ServiceVADEZ::create(std::string merchant, std::string signature) {
    return std::make_shared<ServiceVADEZ>(std::move(merchant), std::move(signature));
}

std::string ServiceVADEZ::endpoint() {
    std::lock_guard lock(endpointMutex());
    return endpointStorage();
}

void ServiceVADEZ::setEndpoint(std::string baseUrl) {
    std::lock_guard lock(endpointMutex());
    endpointStorage() = std::move(baseUrl);
}

json ServiceVADEZ::orderBody(const ModelMerchant& modelMerchant) {
    const auto& data = modelMerchant.data;
    json customer = json::object();
    if (const auto& person = data.customer) {
        customer = {{"name", person->firstName.value_or("")}, {"lastname", person->lastName.value_or("")},
                    {"email", person->email.value_or("")},    {"address", person->address.value_or("")},
                    {"zip", person->zip.value_or("")},        {"city", person->city.value_or("")},
                    {"state", person->state.value_or("")},    {"country", person->country.value_or("")},
                    {"phone", person->phone.value_or("")}};
    }
    return json{{"operation",
                 {{"number", data.operation.operationNumber},
                  {"amount", data.operation.amount},
                  {"currencyCode", data.operation.currency.code},
                  {"productDescription", data.operation.productDescription},
                  {"customer", customer}}},
                {"settings", {{"designID", "1"}, {"typeDesign", "Mobile"}}},
                {"features", {{"wallet", {{"userCode", modelMerchant.features.wallet.userCommerce}}}}}};
}

void ServiceVADEZ::loadGenerateOrder(const ModelMerchant& modelMerchant, OrderCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/operation", "POST");
    request.setValue(merchant_, "merchant");
    request.setValue(signature_, "signature");
    request.setValue("application/json", "Content-Type");
    sendJson(std::move(request), orderBody(modelMerchant), completion, [completion](UrlSessionResult result) {
        foundation::log(kOrderBanner);
        foundation::log(std::string(72, ' '));
        stringTJson(result.data);
        foundation::log(std::string(72, ' '));
        foundation::log(kOrderBanner);
        DispatchQueue::main().async([completion, result = std::move(result)] {
            deliverRecord<ModelOrder>(result, completion, false);
        });
    });
}

void ServiceVADEZ::getPlanesCuotas(const std::string& bin, DataCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/getPlanQuota", "POST");
    request.setValue("application/json", "Content-Type");
    const json body{{"idEcommerce", "9011"}, {"bin", bin}, {"currency", "PEN"}};
    sendJson(std::move(request), body, completion, [completion](UrlSessionResult result) {
        DispatchQueue::main().async([completion, result = std::move(result)] {
            if (auto failure = service::transportFailure(result)) {
                completion(false, failure, std::nullopt);
                return;
            }
            completion(true, nullptr, *result.data);
        });
    });
}

void ServiceVADEZ::getPaymentFields(const std::string& bin, PaymentFieldsCompletion completion) const {
    // The BIN is one path segment whatever it holds: it can neither add segments nor break the URL.
    UrlRequest request =
        jsonRequest("/payment/paymentFields/" + foundation::percentEncodedPathSegment(bin), "GET");
    request.setValue("application/json", "Content-Type");
    const json body{{"device", uppercased(ui::Device::current().identifierForVendor().value_or(""))}};
    sendJson(std::move(request), body, completion, [completion](UrlSessionResult result) {
        foundation::log("========== PAYMENTFIELDS");
        stringTJson(result.data);
        foundation::log("========== PAYMENTFIELDS");
        DispatchQueue::main().async([completion, result = std::move(result)] {
            deliverRecord<ModelPaymentFields>(result, completion, false);
        });
    });
}

void ServiceVADEZ::makePaymentAuthorize(const std::string& /*signature*/, const json& params,
                                        PaymentCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/authorize", "POST");
    request.setValue(merchant_, "merchant");
    request.setValue(signature_, "signature");
    request.setValue("application/json", "Content-Type");
    auto text = service::serialiseBody(params);
    if (!text.text) {
        auto error = service::makeError(service::kTransportFailure, text.error);
        DispatchQueue::main().async([completion, error] { completion(false, error, std::nullopt); });
        return;
    }
    foundation::log("========== JSONN OBJECT ");
    foundation::log("data: ", service::bytesDescription(text.text->size()));
    foundation::log("========== JSONN OBJECT ");
    request.httpBody = foundation::dataFromString(*text.text);
    foundation::UrlSession::shared()
        .dataTask(std::move(request),
                  [completion](UrlSessionResult result) {
                      stringTJson(result.data);
                      DispatchQueue::main().async([completion, result = std::move(result)] {
                          deliverRecord<ModelPayment>(result, completion, true,
                                                      [](const char* tag) { foundation::log(tag); });
                      });
                  })
        ->resume();
}

}  // namespace tarvo
