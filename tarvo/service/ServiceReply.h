#pragma once

// What both service clients share: the completion convention, the failure codes and the steps of the
// reply mapping that do not depend on the operation.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tarvo/model/ErrorModel.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/UrlSession.h"

namespace tarvo {

using ErrorModelPtr = std::shared_ptr<const ErrorModel>;

// (success, error, result): true always with a result and no error; false always with an error.
template <class Result>
using ServiceCompletion = std::function<void(bool, ErrorModelPtr, std::optional<Result>)>;

namespace service {

inline constexpr const char* kTransportFailure = "1009";
inline constexpr const char* kNotHttp = "555";
inline constexpr const char* kNotHttpText = "not httpStatus";
inline constexpr const char* kUndecodable = "666";

ErrorModelPtr makeError(std::string statusCode, std::string localizedDescription);

// Steps 1 to 3 of the mapping: a transport error gives "1009" with its text; no HTTP status "555" /
// "not httpStatus"; a status other than 200 the status as text with empty text. None for a 200 reply.
ErrorModelPtr transportFailure(const foundation::UrlSessionResult& result);

// A reply body parsed once, for both its log line and its decoding.
struct ParsedReply {
    bool present = false;  // there were reply bytes (possibly none at all)
    bool utf8 = false;
    std::optional<nlohmann::json> json;
    std::string parseError;  // when present and UTF-8 but not JSON
};
ParsedReply parseReply(const std::optional<foundation::Data>& data);

// The reply's log line (see stringTJson); masks the parsed value in place, so decode first.
void logReply(ParsedReply& reply);

// Which row of the mapping a reply reached before its record's own success flag is looked at.
enum class ReplyStep { transport, notHttp, status, undecodable, decoded };

template <class Record>
struct DecodedReply {
    ReplyStep step = ReplyStep::transport;
    ErrorModelPtr error;  // steps 1, 2, 3 and 5
    std::optional<Record> record;
};

// Steps 1, 2, 3 and 5: the transport outcome, then the parsed body decoded as Record ("666" with the
// decoder's description when it does not decode).
template <class Record>
DecodedReply<Record> decodeReply(const foundation::UrlSessionResult& result, const ParsedReply& parsed) {
    DecodedReply<Record> reply;
    if (auto failure = transportFailure(result)) {
        reply.step = result.error      ? ReplyStep::transport
                     : result.response ? ReplyStep::status
                                       : ReplyStep::notHttp;
        reply.error = std::move(failure);
        return reply;
    }
    try {
        if (!parsed.json) {
            throw foundation::DecodingError(foundation::DecodingError::Kind::dataCorrupted, "",
                                            "The given data was not valid JSON.");
        }
        reply.record = foundation::decodeJsonValue<Record>(*parsed.json);
        reply.step = ReplyStep::decoded;
    } catch (const foundation::DecodingError& error) {
        reply.step = ReplyStep::undecodable;
        reply.error = makeError(kUndecodable, error.localizedDescription());
    }
    return reply;
}

// A request body as pretty-printed JSON text, or the serialiser's message when a text in it is not
// valid UTF-8 (then nothing may be sent).
struct SerialisedBody {
    std::optional<std::string> text;
    std::string error;
};
SerialisedBody serialiseBody(const nlohmann::json& body);

// The platform's description of a byte buffer: "<count> bytes".
std::string bytesDescription(std::size_t count);

}  // namespace service
}  // namespace tarvo
