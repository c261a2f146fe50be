#pragma once

#include <optional>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelPayment.h"

namespace tarvo {

// The host's side of the checkout: it describes the purchase and hears the result. The checkout holds it
// weakly, so the host keeps it alive for as long as the screen is shown.
class TarvoProtocol {
  public:
    virtual ~TarvoProtocol() = default;
    virtual ModelMerchant getModelMerchant() = 0;
    // Called once per payment attempt; nothing when the attempt was refused before reaching the engine.
    virtual void onPaymentResult(const std::optional<ModelPayment>& modelPayment) = 0;
};

}  // namespace tarvo
