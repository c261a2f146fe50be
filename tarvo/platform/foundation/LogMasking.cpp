#include "tarvo/platform/foundation/LogMasking.h"

#include <array>

#include "tarvo/platform/foundation/UrlRequest.h"

namespace tarvo::foundation {

namespace {
constexpr std::array<std::string_view, 5> kSensitiveKeys = {"signature", "token", "securityToken",
                                                            "securityCode", "cardNumber"};
}

bool isSensitiveLogKey(std::string_view key) {
    for (auto sensitive : kSensitiveKeys) {
        if (key == sensitive) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> maskedHeadersForLog(
    const std::vector<std::pair<std::string, std::string>>& headers) {
    auto out = headers;
    for (auto& [name, value] : out) {
        for (auto sensitive : kSensitiveKeys) {
            if (headerNameEquals(name, sensitive) && !value.empty()) {
                value = std::string(kMaskedValue);
                break;
            }
        }
    }
    return out;
}

std::string maskedCardNumber(std::string_view number) {
    std::string out(number);
    size_t digits = 0;
    for (char c : number) digits += c != ' ';
    size_t position = 0;
    for (char& c : out) {
        if (c == ' ') continue;
        const bool shown = digits >= 13 && (position < 6 || position >= digits - 4);
        if (!shown) c = '*';
        ++position;
    }
    return out;
}

std::string maskedSecret(std::string_view value) {
    return value.empty() ? std::string() : std::string(kMaskedValue);
}

std::string maskedToken(std::string_view token) {
    if (token.empty()) return {};
    if (token.size() < 8) return std::string(kMaskedValue);  // too short to show any of it
    return std::string(kMaskedValue) + std::string(token.substr(token.size() - 4));
}

}  // namespace tarvo::foundation
