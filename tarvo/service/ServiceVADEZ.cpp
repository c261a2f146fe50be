/*
 * Builds the payment engine's requests and reports each outcome through a completion on the main
 * queue. An operation takes the process-wide base URL, adds its path and headers, attaches a JSON
 * body and starts a task on the shared session. Three operations hand the reply to recordHandler,
 * which parses, decodes and logs on the session's worker before finishing on the main queue;
 * getPlanesCuotas passes the raw bytes on instead. The operations only read the client's own
 * fields, while the base URL is shared by all clients and guarded by the endpoint's mutex.
 */
#include "tarvo/service/ServiceVADEZ.h"

#include <algorithm>
#include <cctype>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/foundation/VendorIdentifier.h"

namespace tarvo {

using foundation::DispatchQueue;
using foundation::UrlRequest;
using foundation::UrlSessionResult;
using nlohmann::json;

namespace {

// A function-local static is built on first use, and the language makes that thread-safe, so the
// URL can be read or set before any client exists.
service::ServiceEndpoint& endpointSetting() {
    static service::ServiceEndpoint endpoint("https://localhost/payment-engine-rest");
    return endpoint;
}

// Written before and after the order's reply dump; 48 + 16 + 43 characters make a line of 107.
const std::string kOrderBanner = std::string(48, '=') + " GENERATE ORDER " + std::string(43, '=');

UrlRequest jsonRequest(const std::string& path, const char* method) {
    UrlRequest request(ServiceVADEZ::endpoint() + path);
    request.httpMethod = method;
    return request;
}

// Serialises and sends `body`; `onReply` runs on the session's worker. A body that cannot be
// serialised is never sent (see attachJsonBody).
template <class Result>
void sendJson(UrlRequest request, const json& body, const ServiceCompletion<Result>& completion,
              foundation::UrlSession::CompletionHandler onReply) {
    // On false the "1009" completion is already queued, so `onReply` must be dropped here or the
    // caller would hear twice.
    if (!service::attachJsonBody(request, body, completion)) return;
    foundation::UrlSession::shared().dataTask(std::move(request), std::move(onReply))->resume();
}

// The authorisation's tag for the outcome of its reply; none for a transport failure.
template <class Record>
const char* authorisationTag(const service::DecodedReply<Record>& reply) {
    using service::ReplyStep;
    // The record is read only in the decoded case, the one step for which decodeReply fills it. A
    // 500 reply gives error1; a 200 reply whose record has success false gives error0.
    switch (reply.step) {
        case ReplyStep::transport:
            return nullptr;
        case ReplyStep::notHttp:
            return "makePaymentAuthorize.error2";
        case ReplyStep::status:
            return "makePaymentAuthorize.error1";
        case ReplyStep::undecodable:
            return "makePaymentAuthorize.error3";
        case ReplyStep::decoded:
            return reply.record->success ? "makePaymentAuthorize.success" : "makePaymentAuthorize.error0";
    }
    return nullptr;
}

// Both stages of a decoding operation; `log` writes the operation's stage-one lines. The authorisation
// keeps the record beside a refusal and logs one tag per outcome before its completion; the others do
// neither.
template <class Record>
foundation::UrlSession::CompletionHandler recordHandler(ServiceCompletion<Record> completion,
                                                        bool isAuthorisation,
                                                        std::function<void(service::ParsedReply&)> log) {
    return service::decodingReplyHandler<Record>(
        std::move(log),
        [completion = std::move(completion), isAuthorisation](service::DecodedReply<Record> reply) {
            // The tag is taken before the reply is moved into completeDecoded, since
            // authorisationTag still needs the record.
            if (isAuthorisation) {
                if (const char* tag = authorisationTag(reply)) foundation::log(tag);
            }
            // `isAuthorisation` doubles as keepRecordOnRefusal: true hands the record over with
            // the error, false gives the error alone.
            service::completeDecoded(std::move(reply), completion, isAuthorisation);
        });
}

std::string uppercased(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can be.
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
    return endpointSetting().get();
}

void ServiceVADEZ::setEndpoint(std::string baseUrl) {
    endpointSetting().set(std::move(baseUrl));
}

json ServiceVADEZ::orderBody(const ModelMerchant& modelMerchant) {
    // Without a customer the body still carries "customer" as an empty object, not null. With one,
    // all nine keys are present and a missing field becomes an empty string.
    const auto& data = modelMerchant.data;
    json customer = json::object();
    if (const auto& person = data.customer) {
        customer = {{"name", person->firstName.value_or("")}, {"lastname", person->lastName.value_or("")},
                    {"email", person->email.value_or("")},    {"address", person->address.value_or("")},
                    {"zip", person->zip.value_or("")},        {"city", person->city.value_or("")},
                    {"state", person->state.value_or("")},    {"country", person->country.value_or("")},
                    {"phone", person->phone.value_or("")}};
    }
    // The doubled braces matter: nlohmann reads a list of pairs that start with a string as an
    // object, whereas {"userCode", x} alone would become a two-element array.
    return json{{"operation",
                 {{"number", data.operation.operationNumber},
                  {"amount", data.operation.amount},
                  {"currencyCode", data.operation.currency.code},
                  {"productDescription", data.operation.productDescription},
                  {"customer", customer}}},
                {"settings", {{"designID", "1"}, {"typeDesign", "Mobile"}}},
                {"features", {{"wallet", {{"userCode", modelMerchant.features.wallet.userCommerce}}}}}};
}

// The completion is copied to two places, sendJson for a body that cannot be serialised and
// recordHandler for the reply; only one of them gets to call it.
void ServiceVADEZ::loadGenerateOrder(const ModelMerchant& modelMerchant, OrderCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/operation", "POST");
    request.setValue(merchant_, "merchant");
    request.setValue(signature_, "signature");
    request.setValue("application/json", "Content-Type");
    sendJson(std::move(request), orderBody(modelMerchant), completion,
             recordHandler<ModelOrder>(completion, false, [](service::ParsedReply& reply) {
                 foundation::log(kOrderBanner);
                 foundation::log(std::string(72, ' '));
                 service::logReply(reply);
                 foundation::log(std::string(72, ' '));
                 foundation::log(kOrderBanner);
             }));
}

void ServiceVADEZ::getPlanesCuotas(const std::string& bin, DataCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/getPlanQuota", "POST");
    request.setValue("application/json", "Content-Type");
    const json body{{"idEcommerce", "9011"}, {"bin", bin}, {"currency", "PEN"}};
    // The completion moves on to the main queue, so it is released there (see decodingReplyHandler).
    sendJson(std::move(request), body, completion, [completion](UrlSessionResult result) mutable {
        // The outer lambda is mutable so that the completion can be moved out of it; in a const
        // lambda the move would silently become a copy.
        DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)] {
            // Only the transport steps are applied here: a 404 gives error "404" with empty text,
            // while a 200 is a success even if its JSON says otherwise.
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
    // A missing vendor identifier is sent as an empty string, so the "device" key is present
    // either way.
    const json body{{"device", uppercased(foundation::VendorIdentifier::shared().value().value_or(""))}};
    sendJson(std::move(request), body, completion,
             recordHandler<ModelPaymentFields>(completion, false, [](service::ParsedReply& reply) {
                 foundation::log("========== PAYMENTFIELDS");
                 service::logReply(reply);
                 foundation::log("========== PAYMENTFIELDS");
             }));
}

void ServiceVADEZ::makePaymentAuthorize(const std::string& /*signature*/, const json& params,
                                        PaymentCompletion completion) const {
    UrlRequest request = jsonRequest("/payment/authorize", "POST");
    request.setValue(merchant_, "merchant");
    request.setValue(signature_, "signature");
    request.setValue("application/json", "Content-Type");
    // Done here rather than through sendJson because the size logged below needs the attached
    // body, and the request is moved away when the task is created. Only the byte count of the
    // payment parameters is logged, not their content.
    if (!service::attachJsonBody(request, params, completion)) return;
    foundation::log("========== JSONN OBJECT ");
    foundation::log("data: ", service::bytesDescription(request.httpBody->size()));
    foundation::log("========== JSONN OBJECT ");
    foundation::UrlSession::shared()
        .dataTask(std::move(request), recordHandler<ModelPayment>(completion, true, &service::logReply))
        ->resume();
}

}  // namespace tarvo
