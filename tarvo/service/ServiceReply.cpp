#include "tarvo/service/ServiceReply.h"

namespace tarvo::service {

ErrorModelPtr makeError(std::string statusCode, std::string localizedDescription) {
    return std::make_shared<const ErrorModel>(std::move(statusCode), std::move(localizedDescription));
}

ErrorModelPtr transportFailure(const foundation::UrlSessionResult& result) {
    if (result.error) return makeError(kTransportFailure, result.error->localizedDescription);
    if (!result.response) return makeError(kNotHttp, kNotHttpText);
    if (result.response->statusCode != 200) return makeError(std::to_string(result.response->statusCode), "");
    return nullptr;
}

SerialisedBody serialiseBody(const nlohmann::json& body) {
    try {
        return {body.dump(2, ' ', false, nlohmann::json::error_handler_t::strict), {}};
    } catch (const nlohmann::json::exception& error) {
        return {std::nullopt, error.what()};
    }
}

std::string bytesDescription(std::size_t count) {
    return std::to_string(count) + " bytes";
}

}  // namespace tarvo::service
