#include "tarvo/platform/foundation/LogMasking.h"

#include <array>
#include <cctype>

#include "tarvo/platform/foundation/UrlRequest.h"

namespace tarvo::foundation {

namespace {

// Member and header names whose values never reach the log, compared without regard to case.
constexpr std::array<std::string_view, 12> kSensitiveKeys = {
    "signature", "token", "securityToken", "securityCode", "cardNumber", "pan",
    "number",    "cvv",   "cvv2",          "cvc",          "expiryDate", "expirationDate"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool passesLuhn(const std::string& digits) {
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice && (d *= 2) > 9) d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

}  // namespace

bool isSensitiveLogKey(std::string_view key) {
    for (auto sensitive : kSensitiveKeys) {
        if (equalsIgnoringCase(key, sensitive)) return true;
    }
    return false;
}

std::string maskCardNumbersInText(std::string_view text) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        if (!isDigit(out[i]) || (i > 0 && isDigit(out[i - 1]))) {
            ++i;
            continue;
        }
        // A run of digits, single blanks or dashes allowed between them, as numbers are often written.
        std::size_t end = i;
        std::string digits;
        while (end < out.size()) {
            if (isDigit(out[end])) {
                digits += out[end++];
            } else if ((out[end] == ' ' || out[end] == '-') && end + 1 < out.size() &&
                       isDigit(out[end + 1]) && isDigit(out[end - 1])) {
                ++end;
            } else {
                break;
            }
        }
        if (digits.size() >= 13 && digits.size() <= 19 && passesLuhn(digits)) {
            std::size_t position = 0;
            for (std::size_t k = i; k < end; ++k) {
                if (!isDigit(out[k])) continue;
                if (position >= 6 && position < digits.size() - 4) out[k] = '*';
                ++position;
            }
        }
        i = end;
    }
    return out;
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
