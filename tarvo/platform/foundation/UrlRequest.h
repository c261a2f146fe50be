#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::foundation {

// One HTTP request: what is sent is exactly what is set here (no headers of our own beyond the ones the
// protocol needs: Host and Content-Length).
struct UrlRequest {
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    UrlRequest() = default;
    explicit UrlRequest(std::string url) : url(std::move(url)) {}

    std::string url;
    std::string httpMethod = "GET";
    // Sent whenever present, whatever the method (a GET may carry a body).
    std::optional<Data> httpBody;
    // Total time allowed for the whole transfer, in seconds; the session's default when absent.
    std::optional<double> timeoutInterval;

    // Sets or replaces a header; names compare without regard to case; none removes it.
    void setValue(std::optional<std::string> value, std::string_view field);
    std::optional<std::string> value(std::string_view field) const;
    // In the order first set, with the name as first written.
    const HeaderFields& allHttpHeaderFields() const { return headers_; }

  private:
    HeaderFields headers_;
};

// Header names compare without regard to ASCII case.
bool headerNameEquals(std::string_view a, std::string_view b);

// A text made safe to stand as one path segment: everything but ASCII letters, digits, "-", "_" and
// "~" is percent-encoded (dots too, so "." and ".." cannot climb the path).
std::string percentEncodedPathSegment(std::string_view text);

}  // namespace tarvo::foundation
