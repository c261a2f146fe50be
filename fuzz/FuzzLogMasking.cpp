// The log scrub over arbitrary text, against the rule stated on its own: a card number is a whole run
// of 13 to 19 digits, or whole groups in a card's shape joined by one kind of separator and standing at
// an edge of their chain of groups or between neighbours that are not groups of four, that passes the
// Luhn check and lies in a network's issuer range with a length it issues. The text is read twice, a "%"
// before two hex digits (other than "%20") taken once as a character of its own and once as one escaped
// character, and the cards of both readings count. The scrub hides exactly the digits between the first
// six and the last four of every card number, and changes nothing else (each hidden digit becomes one
// asterisk).
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tarvo/platform/foundation/LogMasking.h"

namespace {

// The text read on its own, its characters told by ICU's character database: digits are the decimal
// digits of every script; blanks are the space separators, tab, the dash punctuation, the minus sign,
// the zero-width space, the word joiners and the soft hyphen, and the JSON escapes of any of them ("\t",
// "\u00a0"); a mark is ".", "/" (full-width ones too), "+" or the percent escape of a blank ("%20").
// The hex digits of an escape are no digits. A "%" before two other hex digits is, read as characters, a
// character like any other; read as escapes, it and its hex digits are one character that is no letter,
// no digit and no separator. Any other "%" is a character like any other.
struct Character {
    enum Kind { other, digit, blank, mark } kind = other;
    UChar32 code = -1;  // of a digit or mark; negative for bytes that are no well-formed UTF-8
    std::string_view bytes;
    bool letter = false;  // an ASCII letter
};

bool isBlank(UChar32 c) {
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_DASH_PUNCTUATION || c == '\t' || c == 0x2212 ||
           c == 0x200B || c == 0x2060 || c == 0xFEFF || c == 0x00AD;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the `count` hex digits at `at`, or -1.
long hex(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return -1;
    long value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (hexDigit(text[at + k]) < 0) return -1;
        value = value * 16 + hexDigit(text[at + k]);
    }
    return value;
}

enum class Reading { characters, escapes };

std::vector<Character> charactersOf(std::string_view text, Reading reading) {
    std::vector<Character> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const auto at = static_cast<std::size_t>(i);
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 't') {
            out.push_back({Character::blank, '\t', text.substr(at, 2)});
            i += 2;
            continue;
        }
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'u' && hex(text, at + 2, 4) >= 0) {
            const auto code = static_cast<UChar32>(hex(text, at + 2, 4));
            out.push_back({isBlank(code) ? Character::blank : Character::other, code, text.substr(at, 6)});
            i += 6;
            continue;
        }
        if (text.substr(at, 3) == "%20") {
            out.push_back({Character::mark, '%', text.substr(at, 3)});
            i += 3;
            continue;
        }
        if (reading == Reading::escapes && text[at] == '%' && hex(text, at + 1, 2) >= 0) {
            out.push_back({Character::other, static_cast<UChar32>(hex(text, at + 1, 2)), text.substr(at, 3)});
            i += 3;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        Character character{Character::other, c, text.substr(at, static_cast<std::size_t>(i) - at)};
        if (c < 0) {
            character.kind = Character::other;
        } else if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
            character.kind = Character::digit;
        } else if (c == '.' || c == '/' || c == 0xFF0E || c == 0xFF0F || c == '+') {
            character.kind = Character::mark;
        } else if (isBlank(c)) {
            character.kind = Character::blank;
        }
        character.letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        out.push_back(character);
    }
    return out;
}

struct Digit {
    int value;
    std::size_t offset;  // in the text, in bytes
};

std::vector<Digit> digitsOf(const std::vector<Character>& input, std::string_view text) {
    std::vector<Digit> digits;
    for (const auto& c : input) {
        if (c.kind == Character::digit)
            digits.push_back(
                {u_charDigitValue(c.code), static_cast<std::size_t>(c.bytes.data() - text.data())});
    }
    return digits;
}

// Walks the input and the scrub's output together: each character is the same in both, or a digit
// turned into "*" (a full-width digit into a full-width "*"). The digits come back with whether each
// became one.
std::vector<bool> digitsMasked(const std::vector<Character>& input, std::string_view out) {
    std::vector<bool> digits;
    std::size_t at = 0;
    for (const auto& c : input) {
        const std::string_view rest = out.substr(at);
        if (rest.starts_with(c.bytes)) {
            at += c.bytes.size();
        } else {
            const std::string_view asterisk = c.code >= 0xFF10 && c.code <= 0xFF19 ? "\xEF\xBC\x8A" : "*";
            if (c.kind != Character::digit || !rest.starts_with(asterisk)) std::abort();
            at += asterisk.size();
        }
        if (c.kind == Character::digit) digits.push_back(!rest.starts_with(c.bytes));
    }
    if (at != out.size()) std::abort();
    return digits;
}

// A group of digits with nothing between them, and what joins it to the group before: a run of blanks
// ("blanks"), one mark (itself), or nothing that joins (a new chain).
struct Group {
    std::size_t first;  // digit index
    std::size_t length;
    std::size_t word;       // how many ASCII letters and digits stand right before it, escapes not counted
    std::u32string joiner;  // empty: starts a chain; U"b": blanks; else the one mark
    bool afterLetter;       // the character just before it is an ASCII letter
};

std::vector<Group> groupsOf(const std::vector<Character>& input) {
    std::vector<Group> groups;
    std::size_t digitIndex = 0, characterIndex = 0;
    std::vector<const Character*> between;
    bool sawDigit = false;
    const Character* previous = nullptr;
    for (const auto& c : input) {
        const std::size_t index = characterIndex++;
        if (c.kind != Character::digit) {
            between.push_back(&c);
            previous = &c;
            continue;
        }
        if (sawDigit && between.empty()) {
            ++groups.back().length;
        } else {
            std::u32string joiner;
            bool allBlanks = !between.empty();
            for (const auto* b : between) allBlanks = allBlanks && b->kind == Character::blank;
            if (sawDigit && allBlanks) joiner = U"b";
            if (sawDigit && between.size() == 1 && between[0]->kind == Character::mark)
                joiner = std::u32string(1, static_cast<char32_t>(between[0]->code));
            std::size_t word = 0;
            while (word < index && input[index - word - 1].bytes.size() == 1 &&
                   std::isalnum(static_cast<unsigned char>(input[index - word - 1].bytes[0])) != 0)
                ++word;
            groups.push_back({digitIndex, 1, word, joiner, previous != nullptr && previous->letter});
        }
        sawDigit = true;
        between.clear();
        previous = &c;
        ++digitIndex;
    }
    return groups;
}

bool passesLuhn(const std::vector<Digit>& digits, std::size_t first, std::size_t length) {
    int sum = 0;
    for (std::size_t k = 0; k < length; ++k) {
        int d = digits[first + length - 1 - k].value;
        if (k % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

// The networks' published issuer ranges: the first digits from `low` to `high` (as many digits as they
// have), and the lengths issued there.
struct Issuer {
    const char* low;
    const char* high;
    std::vector<int> lengths;
};

const std::vector<Issuer>& issuers() {
    static const std::vector<Issuer> table = {
        {"4", "4", {13, 16, 19}},                    // Visa
        {"51", "55", {16}},                          // Mastercard
        {"2221", "2720", {16}},                      // Mastercard, 2-series
        {"34", "34", {15}},                          // American Express
        {"37", "37", {15}},                          // American Express
        {"6011", "6011", {16, 17, 18, 19}},          // Discover
        {"644", "649", {16, 17, 18, 19}},            // Discover
        {"65", "65", {16, 17, 18, 19}},              // Discover
        {"300", "305", {14, 15, 16, 17, 18, 19}},    // Diners Club
        {"3095", "3095", {14, 15, 16, 17, 18, 19}},  // Diners Club
        {"36", "36", {14, 15, 16, 17, 18, 19}},      // Diners Club
        {"38", "39", {14, 15, 16, 17, 18, 19}},      // Diners Club
        {"3528", "3589", {16, 17, 18, 19}},          // JCB
        {"3088", "3094", {16}},                      // JCB
        {"3096", "3102", {16}},
        {"3112", "3120", {16}},
        {"3158", "3159", {16}},
        {"3337", "3349", {16}},
        {"62", "62", {16, 17, 18, 19}},                  // UnionPay
        {"5018", "5018", {13, 14, 15, 16, 17, 18, 19}},  // Maestro
        {"5020", "5020", {13, 14, 15, 16, 17, 18, 19}},
        {"5038", "5038", {13, 14, 15, 16, 17, 18, 19}},
        {"5893", "5893", {13, 14, 15, 16, 17, 18, 19}},
        {"6304", "6304", {13, 14, 15, 16, 17, 18, 19}},
        {"6759", "6759", {13, 14, 15, 16, 17, 18, 19}},
        {"6761", "6763", {13, 14, 15, 16, 17, 18, 19}},
        {"676770", "676770", {13, 14, 15, 16, 17, 18, 19}},
        {"676774", "676774", {13, 14, 15, 16, 17, 18, 19}},
        {"2200", "2204", {16, 17, 18, 19}},  // Mir
        {"2205", "2205", {16}},              // BORICA
        {"5019", "5019", {16}},              // Dankort
        {"60", "60", {16}},                  // RuPay
        {"81", "82", {16}},
        {"353", "353", {16}},
        {"356", "356", {16}},
        {"508", "508", {16}},
        {"636", "636", {16, 17, 18, 19}},    // InterPayment
        {"637", "639", {16}},                // InstaPayment
        {"506099", "506198", {16, 18, 19}},  // Verve
        {"507865", "507964", {16, 18, 19}},
        {"650002", "650027", {16, 18, 19}},
        {"9792", "9792", {16}},      // Troy
        {"8600", "8600", {16}},      // Uzcard
        {"9860", "9860", {16}},      // Humo
        {"9704", "9704", {16, 19}},  // Napas
    };
    return table;
}

bool isIssued(const std::vector<Digit>& digits, std::size_t first, std::size_t length) {
    std::string number;
    for (std::size_t k = 0; k < length; ++k) number += static_cast<char>('0' + digits[first + k].value);
    for (const auto& issuer : issuers()) {
        const std::string_view low = issuer.low, high = issuer.high;
        const std::string_view prefix = std::string_view(number).substr(0, low.size());
        bool lengthIssued = false;
        for (int n : issuer.lengths) lengthIssued = lengthIssued || static_cast<std::size_t>(n) == length;
        if (prefix >= low && prefix <= high && lengthIssued) return true;
    }
    return false;
}

bool isCardShape(const std::vector<std::size_t>& lengths) {
    if (lengths == std::vector<std::size_t>{4, 6, 5} || lengths == std::vector<std::size_t>{4, 6, 4})
        return true;
    for (std::size_t k = 0; k + 1 < lengths.size(); ++k) {
        if (lengths[k] != 4) return false;
    }
    return lengths.back() >= 1 && lengths.back() <= 4;
}

// Marks, by byte offset, the middle digits of the card numbers of one reading, each found by trying
// every stretch of whole groups.
void markMiddlesOfCardNumbers(const std::vector<Group>& groups, const std::vector<Digit>& digits,
                              std::vector<bool>& middle) {
    const auto card = [&](std::size_t first, std::size_t length) {
        for (std::size_t k = first + 6; k + 4 < first + length; ++k) middle[digits[k].offset] = true;
    };
    for (std::size_t chainStart = 0; chainStart < groups.size();) {
        std::size_t chainEnd = chainStart + 1;  // past its last group
        while (chainEnd < groups.size() && !groups[chainEnd].joiner.empty()) ++chainEnd;
        const bool identifier = groups[chainStart].afterLetter;
        // A group's width: its digits, and for a chain that starts in a word the whole word ("DE44").
        const auto width = [&](std::size_t g) {
            return groups[g].length + (g == chainStart && identifier ? groups[g].word : 0);
        };
        std::vector<bool> cardEndsAt(groups.size(), false);
        for (std::size_t i = chainStart; i < chainEnd; ++i) {
            const std::size_t length = groups[i].length;
            if (length >= 13 && length <= 19 && passesLuhn(digits, groups[i].first, length) &&
                isIssued(digits, groups[i].first, length)) {
                card(groups[i].first, length);
                cardEndsAt[i] = true;
            }
            for (std::size_t j = i + 1; j < chainEnd; ++j) {
                const std::u32string& kind = groups[i + 1].joiner;
                bool oneKind = true;
                std::vector<std::size_t> lengths;
                std::size_t total = 0;
                for (std::size_t g = i; g <= j; ++g) {
                    if (g > i && groups[g].joiner != kind) oneKind = false;
                    lengths.push_back(groups[g].length);
                    total += groups[g].length;
                }
                if (!oneKind || total < 13 || total > 19 || !isCardShape(lengths)) continue;
                if (!passesLuhn(digits, groups[i].first, total) || !isIssued(digits, groups[i].first, total))
                    continue;
                const bool startsChain =
                    i == chainStart || cardEndsAt[i - 1] || (!identifier && groups[i].joiner != kind);
                const bool lastOfKind = j + 1 == chainEnd || groups[j + 1].joiner != kind;
                const bool endsChain = !identifier && lastOfKind;
                // Between a group that is no four and the chain's end, a change of separator or another
                // group that is no four.
                const bool between = i > chainStart && width(i - 1) != 4 && (lastOfKind || width(j + 1) != 4);
                if (!startsChain && !endsChain && !between) continue;
                card(groups[i].first, total);
                cardEndsAt[j] = true;
            }
        }
        chainStart = chainEnd;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::text(data, size);
    const auto logged = tarvo::foundation::maskCardNumbersInText(input);
    std::vector<bool> middle(input.size(), false);
    for (const Reading reading : {Reading::characters, Reading::escapes}) {
        const auto characters = charactersOf(input, reading);
        markMiddlesOfCardNumbers(groupsOf(characters), digitsOf(characters, input), middle);
    }
    // Every digit of either reading is one read as characters.
    const auto characters = charactersOf(input, Reading::characters);
    const auto masked = digitsMasked(characters, logged);
    const auto digits = digitsOf(characters, input);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (masked[k] != middle[digits[k].offset])
            std::abort();  // a card left in clear, or a digit hidden that no card holds
    }
    return 0;
}
