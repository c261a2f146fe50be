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
    std::string out(number.size(), '*');
    if (number.size() >= 13) {
        for (size_t i = 0; i < 6; ++i) out[i] = number[i];
        for (size_t i = number.size() - 4; i < number.size(); ++i) out[i] = number[i];
    }
    return out;
}

}  // namespace tarvo::foundation
