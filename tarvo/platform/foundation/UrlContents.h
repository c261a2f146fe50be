#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/UrlSession.h"

namespace tarvo::foundation {

// Whether the whole text forms an absolute URL (a scheme and a host), as libcurl's URL parser reads it.
bool isWellFormedUrl(const std::string& text);

// The session that whole-content reads (images named by an address in the order) go through: http and
// https only, redirects included, certificate verification on, 30 s for the whole transfer and at most
// 10 MB of body. Separate from the shared session the engine clients use, which stays https only.
UrlSession& contentsSession();
inline constexpr double kContentsTimeoutSeconds = 30;
inline constexpr std::size_t kContentsMaximumBytes = 10 * 1024 * 1024;
// The configuration `contentsSession()` starts with (tests add their CA file to it).
UrlSession::Configuration contentsConfiguration();

// Reads the whole body at `url` on a worker of the global queue, then calls `completion` on the main queue
// with the bytes; none when the text is not a URL, the scheme is refused, the transfer fails or times out,
// the body is too large, or the status is not a success (2xx).
void readContentsOfUrl(std::string url, std::function<void(std::optional<Data>)> completion);

}  // namespace tarvo::foundation
