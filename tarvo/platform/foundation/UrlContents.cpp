/*
 * Checks URLs with libcurl's parser and reads their contents over one shared session with fixed
 * limits. A read is handed to the global queue, where a worker checks the URL and blocks on the
 * transfer, and the result then goes to the main queue for the completion. A malformed URL, a
 * transfer error and a status outside 200 to 299 all reach the completion as an empty optional,
 * with no reason given.
 */
#include "tarvo/platform/foundation/UrlContents.h"

#include <curl/curl.h>

#include <memory>

#include "tarvo/platform/foundation/DispatchQueue.h"

namespace tarvo::foundation {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
// Strings that curl_url_get hands out belong to the caller and must be released with curl_free.
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

}  // namespace

bool isWellFormedUrl(const std::string& text) {
    if (text.empty()) return false;
    std::unique_ptr<CURLU, UrlHandleDeleter> url(curl_url());
    if (!url) return false;
    // No guessing of a scheme: the text must carry its own.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    std::unique_ptr<char, CurlTextDeleter> owned(host);
    return host != nullptr && *host != '\0';
}

UrlSession::Configuration contentsConfiguration() {
    UrlSession::Configuration configuration;
    // The URL check does not look at which scheme it found, so the limit to web schemes is set
    // here.
    configuration.allowedProtocols = "http,https";
    configuration.maximumRedirects = 5;
    configuration.timeoutIntervalForRequest = kContentsTimeoutSeconds;
    configuration.connectTimeout = kContentsTimeoutSeconds;
    configuration.maximumResponseBytes = kContentsMaximumBytes;
    configuration.maximumConcurrentTransfers = 4;
    return configuration;
}

// The static is set up once, on first use, even when several workers arrive together.
UrlSession& contentsSession() {
    // Never destroyed: a read may still be running on a worker while the process exits.
    static UrlSession* session = new UrlSession(contentsConfiguration());
    return *session;
}

void readContentsOfUrl(std::string url, std::function<void(std::optional<Data>)> completion) {
    // The block owns the URL and the completion, since the caller may have returned before it
    // runs; `mutable` lets the body move them on.
    DispatchQueue::global().async([url = std::move(url), completion = std::move(completion)]() mutable {
        std::optional<Data> data;
        if (isWellFormedUrl(url)) {
            UrlRequest request(url);
            request.httpMethod = "GET";
            // The session's own time-out ends the transfer; the deadline only keeps this worker bounded.
            auto result =
                contentsSession().synchronousDataTask(std::move(request), kContentsTimeoutSeconds + 5);
            // A response alone is not enough: a 404 page arrives without a transfer error, yet its
            // body must not pass for the contents.
            const bool ok = !result.error && result.response && result.response->statusCode >= 200 &&
                            result.response->statusCode < 300;
            if (ok) data = std::move(result.data);
        }
        // Also reached with empty `data` when the URL was refused or the read failed, so the
        // caller hears of those too.
        DispatchQueue::main().async([completion = std::move(completion), data = std::move(data)]() mutable {
            completion(std::move(data));
        });
    });
}

}  // namespace tarvo::foundation
