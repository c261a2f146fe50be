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

// Names whose values are never logged, matched without regard to case: "signature", "token",
// "securityToken", "securityCode", "cardNumber", "pan", "number", "cvv", "cvv2", "cvc", "expiryDate",
// "expirationDate".
bool isSensitiveLogKey(std::string_view key);

// The text with every window of 13 to 19 digits that passes the Luhn check masked but for its first six
// and last four digits, wherever it stands in a longer run of digits; every log line goes through it.
// Digits of every script count (a masked one becomes "*", a full-width one a full-width "*"). Up to two
// blanks or dashes of any kind join two digits into one run: every Unicode space separator, tab,
// zero-width space, word joiner, soft hyphen, hyphen, dash and minus sign. A dot or slash (full-width
// ones too) joins groups only in a number printed as cards are: the same one throughout, in groups of
// four (the last one to four digits), or of four, six and five, or of four, six and four, 13 to 19
// digits in all. So dates, times, amounts and lists of identifiers stay as written.
std::string maskCardNumbersInText(std::string_view text);

// Replaces, in place, the values of sensitive members at any depth (inside arrays too) with
// kMaskedValue (an empty text stays empty: it tells nothing).
template <class Json>
void maskForLog(Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto& member = it.value();
            const bool blank = member.is_string() && member.template get_ref<const std::string&>().empty();
            if (isSensitiveLogKey(it.key())) {
                if (!blank) member = std::string(kMaskedValue);
            } else {
                maskForLog(member);
            }
        }
    } else if (value.is_array()) {
        for (auto& element : value) maskForLog(element);
    }
}

// A masked copy of `value` (see maskForLog).
template <class Json>
Json maskedForLog(const Json& value) {
    Json copy = value;
    maskForLog(copy);
    return copy;
}

// Header fields with the values of sensitive names (compared without regard to case) masked.
std::vector<std::pair<std::string, std::string>> maskedHeadersForLog(
    const std::vector<std::pair<std::string, std::string>>& headers);

// A card number as "411111******1111": first six and last four digits of a number of 13 or more
// characters, every other character a "*"; shorter texts are masked whole. Blanks are no digits: a
// number shown in groups keeps its blanks where they were ("4111 11** **** 1111").
std::string maskedCardNumber(std::string_view number);

// A value that is never shown (an expiry, a security code, a security token): kMaskedValue, or the
// empty text when it is empty (that tells nothing).
std::string maskedSecret(std::string_view value);

// A wallet card token: kMaskedValue and its last four characters (none of a token shorter than eight);
// empty stays empty.
std::string maskedToken(std::string_view token);

}  // namespace tarvo::foundation
