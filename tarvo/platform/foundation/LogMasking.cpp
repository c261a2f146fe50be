#include "tarvo/platform/foundation/LogMasking.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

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

// How the card-number scrub reads a log line: digits (ASCII and full-width), separators that may stand
// between the digits of one number (blanks, tabs, dashes, dots and slashes; the no-break, narrow no-break,
// thin and ideographic spaces and the full-width dash, as numbers are typed, formatted and pasted from
// forms and documents), and everything else.
struct Unit {
    enum Kind { other, digit, separator } kind = other;
    int value = 0;           // of a digit
    std::size_t length = 1;  // in bytes
};

Unit unitAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') return {Unit::digit, c - '0', 1};
    if (c == ' ' || c == '-' || c == '\t' || c == '.' || c == '/') return {Unit::separator, 0, 1};
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0)
        return {Unit::separator, 0, 2};  // U+00A0
    if ((c == 0xEF || c == 0xE3 || c == 0xE2) && i + 2 < text.size()) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        const auto c2 = static_cast<unsigned char>(text[i + 2]);
        if (c == 0xEF && c1 == 0xBC && c2 >= 0x90 && c2 <= 0x99)
            return {Unit::digit, c2 - 0x90, 3};                                     // U+FF10..
        if (c == 0xEF && c1 == 0xBC && c2 == 0x8D) return {Unit::separator, 0, 3};  // U+FF0D
        if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return {Unit::separator, 0, 3};  // U+3000
        if (c == 0xE2 && c1 == 0x80 && (c2 == 0x89 || c2 == 0xAF))
            return {Unit::separator, 0, 3};  // U+2009, U+202F
    }
    return {};
}

// Whether a digit may start with this byte: an ASCII digit, or the lead byte of a full-width one.
bool isDigitLead(unsigned char c) {
    return (c >= '0' && c <= '9') || c == 0xEF;
}

// The first byte at or after `i` where a digit may start (or the end): most of a log line holds none,
// so eight bytes at a time are passed over while none of them is an ASCII digit or outside ASCII.
std::size_t nextDigitLead(std::string_view text, std::size_t i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    constexpr std::uint64_t kLows = kOnes * 0x7F;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        // In each byte below 0x80, the high bit of (b + 0x50) says b >= '0', that of (b + 0x46) b > '9'.
        const std::uint64_t low = word & kLows;
        const std::uint64_t digits = (low + kOnes * 0x50) & ~(low + kOnes * 0x46) & kHighs;
        if ((digits | (word & kHighs)) != 0) break;
    }
    while (i < text.size() && !isDigitLead(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// Up to this many separators in a row still join two digits into one run ("4111  1111  1111  1111").
constexpr int kMaxSeparatorsInARow = 2;
constexpr std::size_t kShortestCardNumber = 13;
constexpr std::size_t kLongestCardNumber = 19;

// Of two numbers from 0 to 9.
int addModulo10(int a, int b) {
    const int sum = a + b;
    return sum >= 10 ? sum - 10 : sum;
}

// What stands in for a masked full-width digit: a full-width "*", as wide as the digit it hides.
constexpr std::string_view kFullWidthAsterisk = "\xEF\xBC\x8A";

}  // namespace

bool isSensitiveLogKey(std::string_view key) {
    for (auto sensitive : kSensitiveKeys) {
        if (equalsIgnoringCase(key, sensitive)) return true;
    }
    return false;
}

// One pass, keeping only the last digits of the current run: every window of 13 to 19 digits that
// passes the Luhn check loses the digits between its first six and last four. Masking the union of those
// middles leaves no valid window behind: the digits left in clear only form windows that were already
// there, and each valid one lost its middle.
std::string maskCardNumbersInText(std::string_view text) {
    constexpr std::size_t kKept = 32;  // more than the longest window and the sum before it
    struct Digit {
        std::size_t offset;
        std::size_t length;
    };
    // The Luhn sums (modulo 10) of the run before a digit, for a window ending at an even and at an odd
    // index of the run: the last digit of a window counts once, the one before it twice (less 9 when
    // over 9), and so on.
    struct Sums {
        int endingEven;
        int endingOdd;
    };
    // Left unset: each entry is written before it is read (sums[0] whenever a run begins).
    std::array<Digit, kKept> digits;  // digit k of the run at k % kKept
    std::array<Sums, kKept> sums;     // the sums before digit k at k % kKept
    std::string out;                  // copied from `text` when the first digit is masked
    std::size_t count = 0;            // digits in the current run
    int separators = 0;               // since its last digit
    for (std::size_t i = 0; i < text.size();) {
        if (count == 0) {
            i = nextDigitLead(text, i);  // outside a run only a digit matters
            if (i == text.size()) break;
        }
        const auto unit = unitAt(text, i);
        i += unit.length;
        if (unit.kind == Unit::other) {
            count = 0;
            continue;
        }
        if (unit.kind == Unit::separator) {
            if (separators <= kMaxSeparatorsInARow) ++separators;
            continue;
        }
        if (separators > kMaxSeparatorsInARow) count = 0;
        separators = 0;
        if (count == 0) sums[0] = {0, 0};
        const std::size_t k = count++;
        digits[k % kKept] = {i - unit.length, unit.length};
        const int doubled = unit.value * 2 > 9 ? unit.value * 2 - 9 : unit.value * 2;
        const bool even = k % 2 == 0;
        const Sums before = sums[k % kKept];
        sums[count % kKept] = {addModulo10(before.endingEven, even ? unit.value : doubled),
                               addModulo10(before.endingOdd, even ? doubled : unit.value)};
        if (count < kShortestCardNumber) continue;
        for (std::size_t length = std::min(kLongestCardNumber, count); length >= kShortestCardNumber;
             --length) {
            const std::size_t first = count - length;
            const int after = even ? sums[count % kKept].endingEven : sums[count % kKept].endingOdd;
            const int upTo = even ? sums[first % kKept].endingEven : sums[first % kKept].endingOdd;
            if (after != upTo) continue;  // the window's sum is no multiple of 10
            // The longest valid window ending here hides the most.
            if (out.empty()) out.assign(text);
            for (std::size_t m = first + 6; m + 4 <= k; ++m) {
                const auto& digit = digits[m % kKept];
                if (digit.length == 1) {
                    out[digit.offset] = '*';
                } else {
                    out.replace(digit.offset, digit.length, kFullWidthAsterisk);
                }
            }
            break;
        }
    }
    if (out.empty()) return std::string(text);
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
