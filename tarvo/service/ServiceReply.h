#pragma once

// What both service clients share: the completion convention, the failure codes and the steps of the
// reply mapping that do not depend on the operation.

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "tarvo/model/ErrorModel.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/GuardedCall.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/UrlRequest.h"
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
// The text of a "1009" for a reply that failed inside the library rather than on the wire.
inline constexpr const char* kReplyHandlingFailed = "The reply could not be handled.";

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

// Stage one of a decoding operation, on the session's worker: the body parsed once and decoded as
// Record, then `logLines` (if any) writes the operation's lines (the reply dump masks the parsed value,
// so it comes after decoding), then the hop to the main queue, where `finish` runs stage two.
template <class Record>
foundation::UrlSession::CompletionHandler decodingReplyHandler(
    std::function<void(ParsedReply&)> logLines, std::function<void(DecodedReply<Record>)> finish) {
    // `finish` moves on to the main queue rather than being copied: whatever it holds (the caller's
    // completion and what that captured) is then released on the main thread, never on the worker.
    return [logLines = std::move(logLines),
            finish = std::move(finish)](foundation::UrlSessionResult result) mutable {
        // Nothing may escape this worker: a failure of our own becomes the request's transport failure,
        // so the caller still hears exactly once.
        DecodedReply<Record> reply;
        ParsedReply parsed;
        try {
            parsed = parseReply(result.data);
            reply = decodeReply<Record>(result, parsed);
        } catch (...) {
            reply = DecodedReply<Record>{};
            reply.step = ReplyStep::transport;
            reply.error = makeError(kTransportFailure, kReplyHandlingFailed);
        }
        if (logLines) foundation::runGuarded("reply log", [&] { logLines(parsed); });
        foundation::DispatchQueue::main().async(
            [finish = std::move(finish), reply = std::move(reply)]() mutable { finish(std::move(reply)); });
    };
}

// Stage two of a decoding operation, on the main queue: a failure of steps 1, 2, 3 or 5 as it came; a
// record whose success is false as an ErrorModel of its own messageCode and message, with the record
// beside it only when `keepRecordOnRefusal`; otherwise the record.
template <class Record>
void completeDecoded(DecodedReply<Record> reply, const ServiceCompletion<Record>& completion,
                     bool keepRecordOnRefusal) {
    if (reply.step != ReplyStep::decoded) {
        completion(false, std::move(reply.error), std::nullopt);
        return;
    }
    if (!reply.record->success) {
        auto error = makeError(reply.record->messageCode, reply.record->message);
        completion(false, std::move(error), keepRecordOnRefusal ? std::move(reply.record) : std::nullopt);
        return;
    }
    completion(true, nullptr, std::move(reply.record));
}

// A request body as pretty-printed JSON text, or the serialiser's message when a text in it is not
// valid UTF-8 (then nothing may be sent).
struct SerialisedBody {
    std::optional<std::string> text;
    std::string error;
};
SerialisedBody serialiseBody(const nlohmann::json& body);

// Puts `body`, serialised, into the request. A body that cannot be serialised is never sent: false,
// and `completion` gets "1009" with the serialiser's message, later, on the main queue.
template <class Result>
bool attachJsonBody(foundation::UrlRequest& request, const nlohmann::json& body,
                    const ServiceCompletion<Result>& completion) {
    auto text = serialiseBody(body);
    if (!text.text) {
        auto error = makeError(kTransportFailure, text.error);
        foundation::DispatchQueue::main().async(
            [completion, error] { completion(false, error, std::nullopt); });
        return false;
    }
    request.httpBody = foundation::dataFromString(*text.text);
    return true;
}

// A client's base URL: set by the host application, read by requests on any thread.
class ServiceEndpoint {
  public:
    explicit ServiceEndpoint(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

    std::string get() const {
        std::lock_guard lock(mutex_);
        return baseUrl_;
    }
    void set(std::string baseUrl) {
        std::lock_guard lock(mutex_);
        baseUrl_ = std::move(baseUrl);
    }

  private:
    mutable std::mutex mutex_;
    std::string baseUrl_;
};

// The platform's description of a byte buffer: "<count> bytes".
std::string bytesDescription(std::size_t count);

}  // namespace service
}  // namespace tarvo
