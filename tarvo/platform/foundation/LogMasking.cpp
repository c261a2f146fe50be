#include "tarvo/platform/foundation/LogMasking.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tarvo/platform/foundation/UnicodeText.h"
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

// How the card-number scrub reads a log line: digits of any script; the separators that may join the
// groups of a card number; and everything else.
struct Unit {
    enum Kind { other, digit, blank, plus, percent, mark } kind = other;
    int value = 0;           // of a digit
    char32_t character = 0;  // of a dot or slash
    std::size_t length = 1;  // in bytes
};

// Blanks and dashes of every kind. The invisible ones (zero-width space, word joiners, soft hyphen)
// count too: a reader sees no gap there at all.
bool isBlankOrDash(char32_t c) {
    if (c == '\t' || isSpaceSeparator(c)) return true;
    switch (c) {
        case 0x00AD:  // soft hyphen
        case 0x200B:  // zero-width space
        case 0x2060:  // word joiner
        case 0xFEFF:  // zero-width no-break space
        case 0x2212:  // minus sign
        // The rest of the dash punctuation of Unicode 15.0 (Pd); U+2010 to U+2015 just below.
        case 0x002D:
        case 0x058A:
        case 0x05BE:
        case 0x1400:
        case 0x1806:
        case 0x2E17:
        case 0x2E1A:
        case 0x2E3A:
        case 0x2E3B:
        case 0x2E40:
        case 0x2E5D:
        case 0x301C:
        case 0x3030:
        case 0x30A0:
        case 0xFE31:
        case 0xFE32:
        case 0xFE58:
        case 0xFE63:
        case 0xFF0D:
        case 0x10EAD:
            return true;
        default:
            return c >= 0x2010 && c <= 0x2015;
    }
}

// Dots and slashes, full-width ones included.
bool isDotOrSlash(char32_t c) {
    return c == '.' || c == '/' || c == 0xFF0E || c == 0xFF0F;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `count` hex digits at `i`, or -1.
long hexAt(std::string_view text, std::size_t i, std::size_t count) {
    if (i + count > text.size()) return -1;
    long value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int digit = hexValue(text[i + k]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// How a "%" before two hex digits (other than "%20") is read. A line is read both ways and what either
// finds is masked: as characters, so that the "%" of a pattern or a track ("LIKE '%4111…'", "%B4111…")
// hides no card's first digit; and as escapes, so that a URL-encoded quote or bracket
// ("%224111…%22", "%284111…") glues no digits to a card.
enum class Percent { character, escape };

bool isPercentEscape(std::string_view text, std::size_t i) {
    return text[i] == '%' && hexAt(text, i + 1, 2) >= 0 && text.compare(i + 1, 2, "20") != 0;
}

// An escape read as the character it stands for: a JSON escape ("\t", "\u00a0", as ASCII-only encoders
// write a blank) or "%20" (as a query string writes one); its hex digits are never digits of a number.
// Read as escapes, any other "%" and its two hex digits are one character that joins nothing; read as
// characters, the "%" is one of its own and the digits after it count. No card starts with 20, so
// "%20" hides none either way.
Unit escapeAt(std::string_view text, std::size_t i, Percent percent) {
    if (text[i] == '%') {
        if (text.substr(i + 1, 2) == "20") return {Unit::percent, 0, 0, 3};
        if (percent == Percent::escape && isPercentEscape(text, i)) return {Unit::other, 0, 0, 3};
        return {};
    }
    if (i + 1 >= text.size()) return {};
    if (text[i + 1] == 't') return {Unit::blank, 0, 0, 2};
    if (text[i + 1] != 'u') return {};
    const long value = hexAt(text, i + 2, 4);
    if (value < 0) return {};
    return {isBlankOrDash(static_cast<char32_t>(value)) ? Unit::blank : Unit::other, 0, 0, 6};
}

Unit unitAt(std::string_view text, std::size_t i, Percent percent) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // most of a log line
        if (c >= '0' && c <= '9') return {Unit::digit, c - '0', 0, 1};
        if (c == ' ' || c == '-' || c == '\t') return {Unit::blank, 0, 0, 1};
        if (c == '.' || c == '/') return {Unit::mark, 0, c, 1};
        if (c == '+') return {Unit::plus, 0, 0, 1};
        if (c == '\\' || c == '%') return escapeAt(text, i, percent);
        return {};
    }
    std::size_t length = 1;
    const char32_t code = decodeUtf8(text, i, length);
    if (isDotOrSlash(code)) return {Unit::mark, 0, code, length};
    if (isBlankOrDash(code)) return {Unit::blank, 0, 0, length};
    if (const int value = decimalDigitValue(code); value >= 0) return {Unit::digit, value, 0, length};
    return {Unit::other, 0, 0, length};
}

// Whether a digit, or an escape whose hex digits must not be read as one, may start with this byte: an
// ASCII digit, "\" or "%", or the lead byte of a decimal digit of another script (U+0660-U+07FF: D9,
// DB, DF; U+0966-U+1C59: E0, E1; U+A620-U+ABF9: EA; U+FF10: EF; the rest above U+FFFF: F0). Accented
// letters and most other text are passed over without decoding.
bool isDigitLead(unsigned char c) {
    switch (c) {
        case '\\':
        case '%':
        case 0xD9:
        case 0xDB:
        case 0xDF:
        case 0xE0:
        case 0xE1:
        case 0xEA:
        case 0xEF:
        case 0xF0:
            return true;
        default:
            return c >= '0' && c <= '9';
    }
}

// The first byte at or after `i` where a digit or an escape may start (or the end): most of a log line
// holds none, so eight bytes at a time are passed over while none of them is an ASCII digit, "\", "%"
// or outside ASCII.
std::size_t nextDigitLead(std::string_view text, std::size_t i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    constexpr std::uint64_t kLows = kOnes * 0x7F;
    // The high bit of each byte below 0x80 that equals `byte`.
    const auto equal = [](std::uint64_t low, unsigned byte) {
        const std::uint64_t x = low ^ (kOnes * byte);
        return ~((x + kLows) | x) & kHighs;
    };
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        // In each byte below 0x80, the high bit of (b + 0x50) says b >= '0', that of (b + 0x46) b > '9'.
        const std::uint64_t low = word & kLows;
        const std::uint64_t digits = (low + kOnes * 0x50) & ~(low + kOnes * 0x46) & kHighs;
        if ((digits | (word & kHighs) | equal(low, '\\') | equal(low, '%')) != 0) break;
    }
    while (i < text.size() && !isDigitLead(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

constexpr std::size_t kShortestCardNumber = 13;
constexpr std::size_t kLongestCardNumber = 19;

// What stands in for a masked full-width digit: a full-width "*", as wide as the digit it hides.
constexpr std::string_view kFullWidthAsterisk = "\xEF\xBC\x8A";

}  // namespace

bool isSensitiveLogKey(std::string_view key) {
    for (auto sensitive : kSensitiveKeys) {
        if (equalsIgnoringCase(key, sensitive)) return true;
    }
    return false;
}

namespace {

// The issuer ranges of the card networks and the lengths each one issues, as the networks publish
// them: a number outside them is no card, whatever its Luhn sum.
struct IssuerRange {
    std::uint32_t low, high;  // first digits, inclusive
    std::uint32_t digits;     // how many first digits they are
    std::uint32_t lengths;    // bit n set: n digits long
};

constexpr std::uint32_t lengths(std::size_t shortest, std::size_t longest) {
    std::uint32_t bits = 0;
    for (std::size_t n = shortest; n <= longest; ++n) bits |= 1u << n;
    return bits;
}

constexpr std::uint32_t k16 = lengths(16, 16);
constexpr std::uint32_t k16To19 = lengths(16, 19);

constexpr IssuerRange kIssuerRanges[] = {
    {4, 4, 1, (1u << 13) | (1u << 16) | (1u << 19)},            // Visa
    {51, 55, 2, k16},                                           // Mastercard
    {2221, 2720, 4, k16},                                       // Mastercard
    {34, 34, 2, lengths(15, 15)},                               // American Express
    {37, 37, 2, lengths(15, 15)},                               // American Express
    {6011, 6011, 4, k16To19},                                   // Discover
    {644, 649, 3, k16To19},                                     // Discover
    {65, 65, 2, k16To19},                                       // Discover, RuPay, Troy
    {300, 305, 3, lengths(14, 19)},                             // Diners Club
    {3095, 3095, 4, lengths(14, 19)},                           // Diners Club
    {36, 36, 2, lengths(14, 19)},                               // Diners Club
    {38, 39, 2, lengths(14, 19)},                               // Diners Club
    {3528, 3589, 4, k16To19},                                   // JCB
    {3088, 3094, 4, k16},                                       // JCB
    {3096, 3102, 4, k16},                                       // JCB
    {3112, 3120, 4, k16},                                       // JCB
    {3158, 3159, 4, k16},                                       // JCB
    {3337, 3349, 4, k16},                                       // JCB
    {62, 62, 2, k16To19},                                       // UnionPay
    {5018, 5018, 4, lengths(13, 19)},                           // Maestro
    {5020, 5020, 4, lengths(13, 19)},                           // Maestro
    {5038, 5038, 4, lengths(13, 19)},                           // Maestro
    {5893, 5893, 4, lengths(13, 19)},                           // Maestro
    {6304, 6304, 4, lengths(13, 19)},                           // Maestro
    {6759, 6759, 4, lengths(13, 19)},                           // Maestro
    {6761, 6763, 4, lengths(13, 19)},                           // Maestro
    {676770, 676770, 6, lengths(13, 19)},                       // Maestro
    {676774, 676774, 6, lengths(13, 19)},                       // Maestro
    {2200, 2204, 4, k16To19},                                   // Mir
    {2205, 2205, 4, k16},                                       // BORICA
    {5019, 5019, 4, k16},                                       // Dankort
    {60, 60, 2, k16},                                           // RuPay
    {81, 82, 2, k16},                                           // RuPay
    {353, 353, 3, k16},                                         // RuPay
    {356, 356, 3, k16},                                         // RuPay
    {508, 508, 3, k16},                                         // RuPay
    {636, 636, 3, k16To19},                                     // InterPayment
    {637, 639, 3, k16},                                         // InstaPayment
    {506099, 506198, 6, (1u << 16) | (1u << 18) | (1u << 19)},  // Verve
    {507865, 507964, 6, (1u << 16) | (1u << 18) | (1u << 19)},  // Verve
    {650002, 650027, 6, (1u << 16) | (1u << 18) | (1u << 19)},  // Verve
    {9792, 9792, 4, k16},                                       // Troy
    {8600, 8600, 4, k16},                                       // Uzcard
    {9860, 9860, 4, k16},                                       // Humo
    {9704, 9704, 4, (1u << 16) | (1u << 19)},                   // Napas
};

struct Digit {
    std::size_t offset;  // in bytes
    std::size_t length;
    int value;
};

// Whether these digits, 13 to 19 of them, are a card number: they pass the Luhn check, and they lie in
// a network's issuer range with a length it issues.
bool isCardNumber(const Digit* digits, std::size_t count) {
    int sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        int d = digits[count - 1 - k].value;
        if (k % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    if (sum % 10 != 0) return false;
    std::uint32_t first = 0;  // the first six digits
    for (std::size_t k = 0; k < 6; ++k) first = first * 10 + static_cast<std::uint32_t>(digits[k].value);
    static constexpr std::uint32_t kScale[] = {1, 100000, 10000, 1000, 100, 10, 1};
    for (const auto& range : kIssuerRanges) {
        const std::uint32_t prefix = first / kScale[range.digits];
        if (prefix >= range.low && prefix <= range.high && (range.lengths >> count & 1) != 0) return true;
    }
    return false;
}

// What joins a group of digits to the one before it. A chain of groups is joined throughout; a card
// number printed in groups uses one kind of separator between all of them.
struct Joiner {
    enum Kind { none, blanks, plus, percent, mark } kind = none;  // none: the group starts a chain
    char32_t character = 0;                                       // of a dot or slash

    bool operator==(const Joiner&) const = default;
};

// The groups of digits of a line: what joins each to the one before, and where its digits are.
struct Group {
    Joiner before;
    std::size_t first;  // of the line's digits
    std::size_t count;
    bool inWord = false;  // a letter stands just before it (the check digits of an IBAN, say)
};

// The shapes cards are printed in: groups of four, the last one to four digits; or four, six and five;
// or four, six and four.
bool isCardShaped(const Group* groups, std::size_t count, std::size_t digits) {
    if (digits < kShortestCardNumber || digits > kLongestCardNumber) return false;
    if (count == 3 && groups[0].count == 4 && groups[1].count == 6 &&
        (groups[2].count == 5 || groups[2].count == 4))
        return true;
    for (std::size_t g = 0; g + 1 < count; ++g) {
        if (groups[g].count != 4) return false;
    }
    return groups[count - 1].count <= 4;
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// How many ASCII letters and digits are glued to the text just before `at`, those of an escape ("\t",
// "\u00a0", "%20", and read as escapes any "%" and two hex digits) left out: the word a group of digits
// at `at` ends.
std::size_t wordBefore(std::string_view text, std::size_t at, Percent percent) {
    std::size_t start = at;
    while (start > 0 && isAsciiLetterOrDigit(text[start - 1])) --start;
    if (start > 0 && start < at) {
        if (text[start - 1] == '\\' && text[start] == 't') {
            start += 1;
        } else if (text[start - 1] == '\\' && text[start] == 'u' && hexAt(text, start + 1, 4) >= 0) {
            start += 5;
        } else if (text[start - 1] == '%' &&
                   (text.compare(start, 2, "20") == 0 ||
                    (percent == Percent::escape && isPercentEscape(text, start - 1)))) {
            start += 2;
        }
    }
    return at - std::min(start, at);
}

// Finds the card numbers of one chain of groups and marks the digits between their first six and last
// four. A bare run of 13 to 19 digits is one wherever it stands. Groups joined by one kind of separator
// are one when they have a card's shape and stand at an edge of the chain: at its start, after another
// card number or where the separator changes kind; or at its end, before a change of kind (an expiry, a
// year or another card may follow a card). Or between neighbours that are not groups of four: a time, a
// count, an expiry, a short id or a word's tail ("16:06:16 4111 1111 1111 1111 12/29", "TLSv1 4111 …").
// A chain of equal groups longer than a card (an IBAN, a hex dump) holds none inside it.
void maskCardsOfChain(std::string_view text, Percent percent, const Group* groups, std::size_t count,
                      const std::vector<Digit>& digits, std::vector<bool>& endsCard,
                      std::vector<std::uint8_t>& maskedLengths) {
    const auto mask = [&](std::size_t first, std::size_t length) {
        if (maskedLengths.empty()) maskedLengths.resize(text.size());
        for (std::size_t k = first + 6; k + 4 < first + length; ++k)
            maskedLengths[digits[k].offset] = static_cast<std::uint8_t>(digits[k].length);
    };
    // A chain that starts inside a word is an identifier: a card may open it, or stand between other
    // groups than fours.
    const bool identifier = groups[0].inWord;
    // How wide a group is printed: the first one with the word it ends, so that an IBAN printed in fours
    // from its first letter ("DE44 6200 …") is a chain of fours.
    const auto width = [&](std::size_t g) {
        if (g > 0 || !identifier) return groups[g].count;
        return groups[0].count + wordBefore(text, digits[groups[0].first].offset, percent);
    };
    endsCard.assign(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const Group& start = groups[i];
        if (start.count >= kShortestCardNumber && start.count <= kLongestCardNumber &&
            isCardNumber(&digits[start.first], start.count)) {
            mask(start.first, start.count);
            endsCard[i] = true;
        }
        if (i + 1 == count || start.count != 4) continue;  // every grouped shape starts with four digits
        const Joiner kind = groups[i + 1].before;
        const bool atStart = i == 0 || (!identifier && !(start.before == kind)) || endsCard[i - 1];
        std::size_t total = start.count;
        for (std::size_t j = i + 1; j < count && groups[j].before == kind; ++j) {
            total += groups[j].count;
            if (total > kLongestCardNumber) break;
            if (!isCardShaped(&start, j - i + 1, total)) continue;
            const bool beforeChange = j + 1 == count || !(groups[j + 1].before == kind);
            const bool atEnd = !identifier && beforeChange;
            const auto between = [&] {
                return i > 0 && width(i - 1) != 4 && (beforeChange || width(j + 1) != 4);
            };
            if (!(atStart || atEnd || between()) || !isCardNumber(&digits[start.first], total)) continue;
            mask(start.first, total);
            endsCard[j] = true;
        }
    }
}

// The text with every masked digit turned into an asterisk; a full-width one, as wide as the digit, for
// a full-width digit.
std::string maskedText(std::string_view text, const std::vector<std::uint8_t>& maskedLengths) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto masked =
            std::find_if(maskedLengths.begin() + static_cast<std::ptrdiff_t>(i), maskedLengths.end(),
                         [](std::uint8_t length) { return length != 0; });
        const auto next = static_cast<std::size_t>(masked - maskedLengths.begin());
        out.append(text, i, next - i);
        if (next == text.size()) break;
        const bool fullWidth = *masked == 3 && text.compare(next, 2, "\xEF\xBC") == 0;
        out += fullWidth ? kFullWidthAsterisk : "*";
        i = next + *masked;
    }
    return out;
}

// Reads the line one way from `i`, its first digit lead, into its digits and groups, and tells whether
// it passed a "%" escape other than "%20" (which the other reading reads otherwise).
bool readGroups(std::string_view text, std::size_t i, Percent percent, std::vector<Digit>& digits,
                std::vector<Group>& groups) {
    digits.clear();
    groups.clear();
    bool sawEscape = false;
    // Between two digits: how many blanks and how many other separators, and which.
    std::size_t blanks = 0, marks = 0;
    Joiner mark;
    bool inNumber = false;  // a digit came, and since then only separators
    bool adjacent = false;  // and nothing at all
    // The last unit read, when it was read rather than passed over: where it ends, and whether it is a
    // letter (the "t" of an escaped tab is none).
    std::size_t unitEnd = std::string_view::npos;
    bool unitIsLetter = false;
    while (i < text.size()) {
        if (!inNumber) {
            i = nextDigitLead(text, i);  // outside a number only a digit matters
            if (i == text.size()) break;
        }
        const Unit unit = unitAt(text, i, percent);
        const std::size_t at = i;
        i += unit.length;
        if (text[at] == '%' && unit.kind == Unit::other) sawEscape = sawEscape || isPercentEscape(text, at);
        // Whether a letter stands just before this unit, read as the line is read.
        const bool afterLetter = at == unitEnd
                                     ? unitIsLetter
                                     : at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1])) != 0;
        unitEnd = i;
        unitIsLetter = unit.kind == Unit::other && unit.length == 1 &&
                       std::isalpha(static_cast<unsigned char>(text[at])) != 0;
        switch (unit.kind) {
            case Unit::digit:
                if (inNumber && adjacent) {
                    ++groups.back().count;
                } else {
                    Joiner before;
                    if (inNumber && marks == 0 && blanks > 0) before.kind = Joiner::blanks;
                    if (inNumber && marks == 1) before = mark;  // alone: see below
                    groups.push_back({before, digits.size(), 1, afterLetter});
                }
                digits.push_back({at, unit.length, unit.value});
                inNumber = adjacent = true;
                blanks = marks = 0;
                break;
            case Unit::blank:
                ++blanks;
                adjacent = false;
                break;
            case Unit::plus:
            case Unit::percent:
            case Unit::mark:
                ++marks;
                mark = {unit.kind == Unit::plus      ? Joiner::plus
                        : unit.kind == Unit::percent ? Joiner::percent
                                                     : Joiner::mark,
                        unit.character};
                adjacent = false;
                break;
            case Unit::other:
                inNumber = adjacent = false;
                blanks = marks = 0;
                break;
        }
        // Two separators other than blanks, or one with blanks, join nothing.
        if (marks > 1 || (marks > 0 && blanks > 0)) inNumber = adjacent = false, blanks = marks = 0;
    }
    return sawEscape;
}

}  // namespace

std::string maskCardNumbersInText(std::string_view text) {
    const std::size_t first = nextDigitLead(text, 0);
    if (first == text.size()) return std::string(text);
    // Kept between lines, so that a line costs no allocation until it holds a card.
    thread_local std::vector<Digit> digits;
    thread_local std::vector<Group> groups;
    thread_local std::vector<bool> endsCard;
    // A long line's buffers are not kept.
    struct Release {
        ~Release() {
            if (digits.capacity() > 4096) digits = {}, groups = {}, endsCard = {};
        }
    } release;
    std::vector<std::uint8_t> maskedLengths;  // both readings mark what they find here
    const auto maskReading = [&](Percent percent) {
        const bool sawEscape = readGroups(text, first, percent, digits, groups);
        if (digits.size() < kShortestCardNumber) return false;  // nor will the other reading find one
        for (std::size_t chain = 0; chain < groups.size();) {
            std::size_t end = chain + 1;
            while (end < groups.size() && groups[end].before.kind != Joiner::none) ++end;
            maskCardsOfChain(text, percent, &groups[chain], end - chain, digits, endsCard, maskedLengths);
            chain = end;
        }
        return sawEscape;
    };
    // Most lines hold no "%" escape, and both readings are the same there.
    if (maskReading(Percent::character)) maskReading(Percent::escape);
    if (maskedLengths.empty()) return std::string(text);
    return maskedText(text, maskedLengths);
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
