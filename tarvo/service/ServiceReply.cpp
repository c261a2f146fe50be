#include "tarvo/service/ServiceReply.h"

#include <string_view>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/StringEncoding.h"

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

ParsedReply parseReply(const std::optional<foundation::Data>& data) {
    ParsedReply reply;
    if (!data) return reply;
    reply.present = true;
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    // The parser refuses text that is not UTF-8, so the (rarely needed) check waits for a failure.
    reply.utf8 = true;
    try {
        reply.json = foundation::parseJson(text);
    } catch (const foundation::DecodingError&) {
        reply.utf8 = foundation::isValidUtf8(text);
        // The parser's own message quotes the text it last read, which can be part of a signature or
        // a token from a cut-off reply: only the general description goes to the log.
        reply.parseError = foundation::DecodingError(foundation::DecodingError::Kind::dataCorrupted, "", "")
                               .localizedDescription();
    }
    return reply;
}

void logReply(ParsedReply& reply) {
    // Masking and dumping a whole reply costs as much as parsing it: only for a sink that keeps lines.
    if (!reply.present || !reply.utf8 || !foundation::logWanted()) return;
    if (!reply.json) {
        foundation::log("Failed to load: " + reply.parseError);
        return;
    }
    foundation::maskForLog(*reply.json);
    foundation::log("json: ", reply.json->dump());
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
