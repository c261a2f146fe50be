#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/UrlRequest.h"

namespace tarvo::foundation {

// What came back for an HTTP request.
struct HttpUrlResponse {
    std::string url;
    long statusCode = 0;
    UrlRequest::HeaderFields headerFields;
};

// Why a transfer failed before a whole reply arrived.
struct UrlError {
    enum class Kind {
        transport,     // connect, TLS, certificate, reset, malformed URL...: curl's own text
        timedOut,      // the request's time-out or a synchronous deadline ran out
        cancelled,     // the task was cancelled
        invalidInput,  // the request itself cannot be sent safely (a header with a line break)
    };
    Kind kind = Kind::transport;
    int curlCode = 0;  // the curl error code when curl reported it, else 0
    std::string localizedDescription;
};

// The three slots of a finished transfer. With an error there is neither data nor response. Without
// one, data is present (possibly empty) and response is absent only when the peer sent no HTTP status.
struct UrlSessionResult {
    std::optional<Data> data;
    std::optional<HttpUrlResponse> response;
    std::optional<UrlError> error;
};

class UrlSession;

// One transfer. Nothing happens until resume(). The completion handler runs exactly once, never inside
// resume() or cancel(), and where it runs depends on how the task ends:
// - a transfer the session ran (answered, failed, timed out or cancelled): on a worker thread of the
//   session, right after the transfer;
// - a task that times out or is cancelled while it waits for a transfer slot: right away, without
//   waiting for a slot, on the session's completion thread. That thread runs no transfer and keeps none
//   of the queue's time; it runs these completions one after another, so one that blocks delays the
//   ones behind it there, but never a time-out, the start of a worker or a new request;
// - a task whose last reference goes before resume(), a task resumed after its session was destroyed,
//   and, when the session is destroyed, every task whose completion has not started yet (waiting for a
//   slot, still transferring, or waiting its turn on the completion thread): with a cancelled error, on
//   the main run loop, the next time it is pumped.
// Anything the transfer or the completion throws on a worker stops there: a throw before the
// completion makes the request's transport failure, one from the completion is logged.
class UrlSessionDataTask {
  public:
    using CompletionHandler = std::function<void(UrlSessionResult)>;

    // The request's time-out counts from here, including any wait for a free transfer slot.
    void resume();
    // Ends the task with a cancelled error right away: a running transfer stops and completes on its
    // worker, a task waiting for a slot leaves the queue and completes on the session's completion
    // thread.
    void cancel();

    struct Shared;
    explicit UrlSessionDataTask(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  private:
    std::shared_ptr<Shared> shared_;
};

// HTTPS requests over libcurl. Each worker thread keeps one easy handle for the transfers it runs, reset
// to the request's own method, headers, body and time-out every time; connections, TLS sessions and
// name look-ups are shared between transfers of one session so they can be reused, with room for an
// idle connection per worker (a burst of requests opens about one connection per worker).
// A request goes to the worker that went idle last, and one made while a worker is only finishing a
// completion waits for that worker rather than starting another (for 100 ms at most: that completion
// may be waiting for something), so requests made one after another run on one warm worker.
// Only https URLs are accepted unless the configuration allows more; peer and host verification are
// always on, and every transfer requires TLS 1.2 or newer whatever the system's policy allows.
// A reply whose head gives differing Content-Length values fails (where its body ends is unknown), and
// its connection is closed, never used again.
class UrlSession {
  public:
    struct Configuration {
        // Default total time allowed for a transfer (a request may set its own).
        double timeoutIntervalForRequest = 60.0;
        double connectTimeout = 60.0;
        // A PEM file of certificates trusted in addition to the system's (tests trust their own CA).
        std::optional<std::string> additionalCaFile;
        // Transfers beyond this many at once wait for a free slot (their time-out runs meanwhile). A new
        // limit holds for every transfer that starts afterwards: after lowering it, none starts until
        // fewer than the new limit are in flight; after raising it, waiting tasks take the new slots.
        std::size_t maximumConcurrentTransfers = 16;
        // A reply body larger than this fails the transfer instead of filling the memory; so does the body
        // of a redirect that is followed, which curl reads and drops.
        std::size_t maximumResponseBytes = 16 * 1024 * 1024;
        // The schemes a transfer may use, as curl lists them ("https", "http,https"); redirects are
        // held to the same list.
        std::string allowedProtocols = "https";
        // How many redirects a transfer follows (0: none, the reply of the first request is final).
        long maximumRedirects = 0;
    };

    using CompletionHandler = UrlSessionDataTask::CompletionHandler;

    // The process-wide session the service clients use.
    static UrlSession& shared();

    UrlSession();
    explicit UrlSession(Configuration configuration);
    // Cancels what is in flight and joins the workers; every completion that has not started yet runs
    // later with a cancelled error on the main run loop (see UrlSessionDataTask).
    ~UrlSession();
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

    Configuration configuration() const;
    // Applies to transfers that start afterwards.
    void setConfiguration(Configuration configuration);

    std::shared_ptr<UrlSessionDataTask> dataTask(UrlRequest request, CompletionHandler completion);

    // Runs the request on a worker and blocks the caller until it ends or `deadlineSeconds` pass; on the
    // deadline the transfer is cancelled and a timedOut error returned. The worker never needs the
    // main queue, so the main thread may be the one waiting.
    UrlSessionResult synchronousDataTask(UrlRequest request, double deadlineSeconds);

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace tarvo::foundation
