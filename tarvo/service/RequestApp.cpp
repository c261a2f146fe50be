/*
 * Parses service replies for logging and passes network checks to the platform layer.
 */
#include "tarvo/service/RequestApp.h"

#include "tarvo/platform/foundation/Reachability.h"
#include "tarvo/service/ServiceReply.h"

namespace tarvo {

void stringTJson(const std::optional<foundation::Data>& data) {
    auto reply = service::parseReply(data);
    // Masks secrets inside reply itself, so it must be a mutable local.
    service::logReply(reply);
}

bool Reachability::isConnectedToNetwork() {
    return foundation::Reachability::isConnectedToNetwork();
}

}  // namespace tarvo
