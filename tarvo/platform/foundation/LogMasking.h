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

// The text with every card number in it masked but for its first six and last four digits; every log
// line goes through it. A card is a card by its shape, never by a window of a longer run:
// - a whole run of 13 to 19 digits, or whole groups printed as cards are (fours with a last group of one
//   to four digits; four, six and five; four, six and four; 13 to 19 digits in all), joined by one
//   kind of separator throughout: a run of blanks and dashes of any kind (every Unicode space
//   separator and dash, tab, minus sign, zero-width space, word joiners, soft hyphen, and their JSON
//   escapes such as "\t" or "\u00a0"; " - " and column blanks included), one dot, one slash (full-width
//   ones too), one "+" or one "%20". Any other "%" before two hex digits is read both ways, as one
//   escaped character and as three characters, and the cards of either reading are masked: an escaped
//   quote or bracket glues no digits to a card ("%224111…%22"), nor does a "%" of a pattern or a track
//   hide one ("LIKE '%4111…'", "%B4111…");
// - that passes the Luhn check and lies in a network's published issuer range with a length it issues
//   (Visa, Mastercard, American Express, Discover, Diners Club, JCB, UnionPay, Maestro, Mir, RuPay,
//   Verve, Troy and a few national networks);
// - grouped ones standing at an edge of their chain of joined groups: at its start, right after another
//   card, or after a change of separator (so an expiry, a year or another card may follow one:
//   "4111.1111.1111.1111/12/29"); at its end ("qty 2 4111 1111 1111 1111"); or between neighbours that
//   are not groups of four: a time, a count, an expiry, a short id or a word's tail
//   ("16:06:16 4111 1111 1111 1111 12/29", "TLSv1 4111 1111 1111 1111"). A chain that begins inside a
//   word holds a card only at its start or between such neighbours, and its first group counts with
//   its word: an IBAN ("DE44 6200 …") is a chain of fours.
// Digits of every script count (a masked one becomes "*", a full-width one a full-width "*"). Left in
// clear: a run of digits longer than 19 and any window of it (a run that an escape's hex digits begin is
// read from after them too: "%40" and a 19-digit card are an escaped "@" and a card); a card glued to
// other digits into a run of 14 to 19 ("\x22" before a bare card); a card right after a double-encoded
// escape whose last hex digit is a decimal one ("%2522", "%25A0": "%25" is one character, and the digits
// after it glue onto the card); a card broken over a line; groups of other shapes (twelve and four, six
// and thirteen); a card with groups of its separator on both sides, a four among them
// ("12 4111 1111 1111 1111 5678": a chain of fours, as a hex dump prints one), or after a word of four
// letters and digits ("ab12 4111 1111 1111 1111", as an IBAN starts); separators of two kinds within a
// card (a dot and a slash, a blank beside a dot); other separators ("_", ",", ":", "|", "~", "=", ";",
// and the invisible U+200C and U+200D); other escapes ("%C2%A0", "%2D"; the four hex digits of a "\u"
// escape are never a card's); 12-digit Maestro cards and the networks not listed above (UATP, GPN). So
// order ids, dates, times, amounts, IBANs, UUIDs and phone numbers stay as written.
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
