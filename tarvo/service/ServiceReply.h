#pragma once

// What both service clients share: the completion convention, the failure codes and the steps of the
// reply mapping that do not depend on the record an operation decodes.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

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

// Step 5: the reply bytes decoded as `Record`, or "666" with the decoder's description.
template <class Record>
std::variant<Record, ErrorModelPtr> decodeReply(const foundation::Data& bytes) {
    try {
        return foundation::decodeJson<Record>(bytes);
    } catch (const foundation::DecodingError& error) {
        return makeError(kUndecodable, error.localizedDescription());
    }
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
