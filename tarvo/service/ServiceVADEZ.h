#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/model/ModelPayment.h"
#include "tarvo/model/ModelPaymentFields.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/service/ServiceReply.h"

namespace tarvo {

// The payment engine's client: order creation, instalment plans and payment fields for a BIN, and the
// payment authorisation. Every completion is called exactly once, later, on the main queue; a request
// in flight keeps only its completion, never the client.
class ServiceVADEZ {
  public:
    using OrderCompletion = ServiceCompletion<ModelOrder>;
    using DataCompletion = ServiceCompletion<foundation::Data>;
    using PaymentFieldsCompletion = ServiceCompletion<ModelPaymentFields>;
    using PaymentCompletion = ServiceCompletion<ModelPayment>;

    // `merchant` and `signature` go out as the "merchant" and "signature" headers of the order and
    // authorisation requests.
    ServiceVADEZ(std::string merchant, std::string signature);
    static std::shared_ptr<ServiceVADEZ> create(std::string merchant, std::string signature);

    // The payment engine's base URL, "https://<host>/payment-engine-rest"; the host application sets it
    // before the checkout starts. Operation paths are appended to it.
    static std::string endpoint();
    static void setEndpoint(std::string baseUrl);

    // POST "/payment/operation".
    void loadGenerateOrder(const ModelMerchant& modelMerchant, OrderCompletion completion) const;
    // POST "/payment/getPlanQuota"; the raw reply bytes, whatever they say.
    void getPlanesCuotas(const std::string& bin, DataCompletion completion) const;
    // GET "/payment/paymentFields/" + the BIN (as one percent-encoded path segment), with a JSON body.
    void getPaymentFields(const std::string& bin, PaymentFieldsCompletion completion) const;
    // POST "/payment/authorize" with `params` as the body. A refusal (success false) also hands over
    // the decoded record. The "signature" header is the client's own; `signature` is not sent.
    void makePaymentAuthorize(const std::string& signature, const nlohmann::json& params,
                              PaymentCompletion completion) const;

    // The body of the order request.
    static nlohmann::json orderBody(const ModelMerchant& modelMerchant);

  private:
    std::string merchant_;
    std::string signature_;
};

}  // namespace tarvo
