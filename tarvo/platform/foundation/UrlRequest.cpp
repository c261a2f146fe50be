/*
 * Keeps a request's headers as a short list searched from the front, where `setValue` leaves at
 * most one entry per name, and encodes path text byte by byte.
 */
#include "tarvo/platform/foundation/UrlRequest.h"

#include <algorithm>

namespace tarvo::foundation {

bool headerNameEquals(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes must match first: `std::equal` reads as many characters from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void UrlRequest::setValue(std::optional<std::string> value, std::string_view field) {
    auto existing = std::find_if(headers_.begin(), headers_.end(),
                                 [&](const auto& entry) { return headerNameEquals(entry.first, field); });
    if (!value) {
        // A name removed and set again goes to the end, in its new spelling.
        if (existing != headers_.end()) headers_.erase(existing);
        return;
    }
    if (existing != headers_.end()) {
        existing->second = std::move(*value);
    } else {
        headers_.emplace_back(std::string(field), std::move(*value));
    }
}

std::optional<std::string> UrlRequest::value(std::string_view field) const {
    for (const auto& [name, value] : headers_) {
        if (headerNameEquals(name, field)) return value;
    }
    return std::nullopt;
}

std::string percentEncodedPathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that a byte above 0x7F cannot give a negative index into `kHex`.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            // "." (0x2E) becomes "%2E"; "%" is encoded too, so "%20" becomes "%2520".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace tarvo::foundation
