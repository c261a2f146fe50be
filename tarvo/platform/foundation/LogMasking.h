#pragma once

// Card data and credentials never reach the log in clear: these helpers blank them out of what is
// about to be logged, keeping everything else as it was.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::foundation {

// What a masked value is replaced by.
inline constexpr std::string_view kMaskedValue = "****";

// "signature", "token", "securityToken", "securityCode" and "cardNumber" (exact keys).
bool isSensitiveLogKey(std::string_view key);

// A copy of `value` whose sensitive members, at any depth (inside arrays too), hold kMaskedValue
// instead of their value (an empty text stays empty: it tells nothing).
template <class Json>
Json maskedForLog(const Json& value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool sensitive = isSensitiveLogKey(it.key());
            const bool blank =
                it.value().is_string() && it.value().template get_ref<const std::string&>().empty();
            out[it.key()] = sensitive && !blank ? Json(std::string(kMaskedValue)) : maskedForLog(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(maskedForLog(element));
        return out;
    }
    return value;
}

// Header fields with the values of sensitive names (compared without regard to case) masked.
std::vector<std::pair<std::string, std::string>> maskedHeadersForLog(
    const std::vector<std::pair<std::string, std::string>>& headers);

// A card number as "411111******1111": first six and last four digits of a number of 13 or more
// characters, every other character a "*"; shorter texts are masked whole.
std::string maskedCardNumber(std::string_view number);

}  // namespace tarvo::foundation
