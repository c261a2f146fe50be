/*
 * Sends the wallet engine's requests and reports the outcome either through a completion or as a
 * return value. Listing, saving and deleting cards go through walletRequest and send, whose
 * handler decodes on the session's worker and completes on the main queue. saveDeviceSync blocks
 * its caller instead, does its own logging and applies the same failure mapping by hand, leaving
 * the body undecoded. The base URL and the synchronous deadline are shared by all clients and may
 * be changed from any thread; each is read when a request needs it.
 */
#include "tarvo/service/ServiceVODODUV.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/UrlSession.h"

namespace tarvo {

using foundation::UrlRequest;
using foundation::UrlSessionResult;
using nlohmann::json;

namespace {

// Being in an unnamed namespace, this is separate from the function of the same name in the
// payment client, so setting one base URL leaves the other alone.
service::ServiceEndpoint& endpointSetting() {
    static service::ServiceEndpoint endpoint("https://localhost/wallet-engine-rest");
    return endpoint;
}

// Atomic because one thread may set the deadline while another starts a synchronous call.
std::atomic<double>& deadlineSetting() {
    static std::atomic<double> deadline{60.0};
    return deadline;
}

// The signature is a parameter because its source differs: getCards passes the client's own, the
// other operations pass the one their caller supplied.
UrlRequest walletRequest(const std::string& path, const std::string& merchant, const std::string& signature) {
    UrlRequest request(ServiceVODODUV::endpoint() + path);
    request.httpMethod = "POST";
    request.setValue(merchant, "merchant");
    request.setValue(signature, "signature");
    request.setValue("application/json", "Content-Type");
    return request;
}

// The three asynchronous operations share one reply handler; it logs nothing, and a refusal loses the
// record.
void send(UrlRequest request, const json& body, const ServiceVODODUV::CardCompletion& completion) {
    // A false result means the failure is already queued for `completion`; going on would call it
    // a second time.
    if (!service::attachJsonBody(request, body, completion)) return;
    // The nullptr becomes an empty std::function, which decodingReplyHandler tests before calling,
    // so no reply line is written.
    foundation::UrlSession::shared()
        .dataTask(std::move(request), service::decodingReplyHandler<ModelCard>(
                                          nullptr,
                                          [completion](service::DecodedReply<ModelCard> reply) {
                                              service::completeDecoded(std::move(reply), completion, false);
                                          }))
        ->resume();
}

// Builds a separate object for the log; the request keeps its real header values for sending.
json headersForLog(const UrlRequest& request) {
    json out = json::object();
    for (const auto& [name, value] : foundation::maskedHeadersForLog(request.allHttpHeaderFields())) {
        out[name] = value;
    }
    return out;
}

}  // namespace

ServiceVODODUV::ServiceVODODUV(std::string merchant, std::string signature)
    : merchant_(std::move(merchant)), signature_(std::move(signature)) {}

std::shared_ptr<ServiceVODODUV> ServiceVODODUV::create(std::string merchant, std::string signature) {
    return std::make_shared<ServiceVODODUV>(std::move(merchant), std::move(signature));
}

std::string ServiceVODODUV::endpoint() {
    return endpointSetting().get();
}

void ServiceVODODUV::setEndpoint(std::string baseUrl) {
    endpointSetting().set(std::move(baseUrl));
}

double ServiceVODODUV::synchronousDeadline() {
    return deadlineSetting().load();
}

// Applies to later saveDeviceSync calls; one already waiting was given its bound by value.
void ServiceVODODUV::setSynchronousDeadline(double seconds) {
    deadlineSetting().store(seconds);
}

void ServiceVODODUV::getCards(const std::string& userId, const std::string& deviceId,
                              CardCompletion completion) const {
    send(walletRequest("/user/data", merchant_, signature_), json{{"user", userId}, {"device", deviceId}},
         completion);
}

// The text arguments share one type, so the compiler cannot catch a swap. Here the expiration
// precedes the security code and the user precedes the device, while deleteCard and saveDeviceSync
// take the device first.
void ServiceVODODUV::save(const std::string& signature, const std::string& useriD,
                          const std::string& deviceId, const std::string& cardNumber,
                          const std::string& cardExpiration, const std::string& cardSecurityCode,
                          const std::string& cardHolderInformation, CardCompletion completion) const {
    const json body{{"user", useriD},
                    {"device", deviceId},
                    {"cardNumber", cardNumber},
                    {"securityCode", cardSecurityCode},
                    {"expirationDate", cardExpiration},
                    {"cardHolderInformation", cardHolderInformation}};
    send(walletRequest("/token/create", merchant_, signature), body, completion);
}

void ServiceVODODUV::deleteCard(const std::string& signature, const std::string& deviceId,
                                const std::string& user, const std::string& token,
                                CardCompletion completion) const {
    send(walletRequest("/token/remove", merchant_, signature),
         json{{"device", deviceId}, {"user", user}, {"token", token}}, completion);
}

// Returns every outcome directly and queues nothing on the main queue, so a caller blocked on the
// main thread is not waiting for itself.
ServiceVODODUV::SyncResult ServiceVODODUV::saveDeviceSync(const std::string& signature,
                                                          const std::string& deviceId,
                                                          const std::string& useriD, const std::string& token,
                                                          const std::string& securityCode) const {
    const json body{{"user", useriD}, {"device", deviceId}, {"token", token}, {"securityCode", securityCode}};
    UrlRequest request = walletRequest("/token/registerDevice", merchant_, signature);
    // The token, the security code and the signature are secrets: the log shows them masked.
    foundation::log("params");
    // Masking yields a separate value; `body` is const and is serialised below with its real
    // contents.
    foundation::log(foundation::maskedForLog(body).dump());
    foundation::log("params");
    foundation::log("headers");
    foundation::log(headersForLog(request).dump());
    foundation::log("headers");

    // The body is serialised directly because attachJsonBody would report a failure through a
    // completion, and this call has none.
    auto text = service::serialiseBody(body);
    if (!text.text) return {false, service::makeError(service::kTransportFailure, text.error), std::nullopt};
    foundation::log("body");
    foundation::log(service::bytesDescription(text.text->size()));
    foundation::log("body");
    request.httpBody = foundation::dataFromString(*text.text);

    UrlSessionResult result =
        foundation::UrlSession::shared().synchronousDataTask(std::move(request), synchronousDeadline());
    // The checks run in the order of transportFailure. A failed transfer can also lack a response,
    // so testing the response first could report "555" where "1009" is due.
    if (result.error) {
        foundation::log("Synchronous task ended with error: ", result.error->localizedDescription);
        return {false, service::makeError(service::kTransportFailure, result.error->localizedDescription),
                std::nullopt};
    }
    if (!result.response) {
        foundation::log("Synchronous task ended without errors.");
        return {false, service::makeError(service::kNotHttp, service::kNotHttpText), std::nullopt};
    }
    // The status itself becomes the code: a 401 gives "401" with an empty description.
    if (result.response->statusCode != 200) {
        return {false, service::makeError(std::to_string(result.response->statusCode), ""), std::nullopt};
    }
    // The optional is moved across as it stands, so an absent body still counts as success, with
    // an empty `model`.
    return {true, nullptr, std::move(result.data)};
}

}  // namespace tarvo
