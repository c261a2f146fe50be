// The log scrub over arbitrary text: no window of 13 to 19 joined digits that passes the Luhn check
// survives it, it masks no digit that is not in the middle of such a window, and it changes nothing but
// digits (each into one asterisk).
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tarvo/platform/foundation/LogMasking.h"

namespace {

// The text read on its own, its characters told by ICU's character database as the scrub promises:
// digits are the decimal digits of every script; blanks and dashes are the space separators, tab, the
// dash punctuation, the minus sign, the zero-width space, the word joiners and the soft hyphen; dots
// and slashes are ".", "/" and their full-width forms.
struct Character {
    enum Kind { other, digit, blank, dot } kind = other;
    UChar32 code = -1;  // negative for bytes that are no well-formed UTF-8
    std::string_view bytes;
};

Character::Kind kindOf(UChar32 c) {
    if (c < 0) return Character::other;
    if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return Character::digit;
    if (c == '.' || c == '/' || c == 0xFF0E || c == 0xFF0F) return Character::dot;
    const auto type = u_charType(c);
    const bool invisible = c == 0x200B || c == 0x2060 || c == 0xFEFF || c == 0x00AD;
    if (type == U_SPACE_SEPARATOR || type == U_DASH_PUNCTUATION || c == '\t' || c == 0x2212 || invisible)
        return Character::blank;
    return Character::other;
}

std::vector<Character> charactersOf(std::string_view text) {
    std::vector<Character> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        out.push_back({kindOf(c), c, text.substr(start, i - start)});
    }
    return out;
}

struct Digit {
    int value;
    bool masked;
    bool joinsPrevious;  // to the digit before it, in one run
};

bool passesLuhn(const std::vector<Digit>& digits, std::size_t first, std::size_t length) {
    int sum = 0;
    for (std::size_t k = 0; k < length; ++k) {
        int d = digits[first + length - 1 - k].value;
        if (k % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

// Walks the input and the scrub's output together: each character is the same in both, or a digit
// turned into "*" (a full-width digit into a full-width "*"). The digits come back with what became of
// them.
std::vector<Digit> digitsMatching(const std::vector<Character>& input, std::string_view out) {
    std::vector<Digit> digits;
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
        if (c.kind == Character::digit) {
            digits.push_back({u_charDigitValue(c.code), !rest.starts_with(c.bytes), false});
        }
    }
    if (at != out.size()) std::abort();
    return digits;
}

// Which digits join the one before them. Between two digits: up to two blanks or dashes join; exactly
// one dot or slash joins only inside a chain of groups (digits with nothing between them) printed as a
// card is: the same dot or slash throughout, groups of 4 with a last one of 1 to 4, or 4-6-5, or 4-6-4,
// 13 to 19 digits in all; anything else parts them.
void markJoins(const std::vector<Character>& input, std::vector<Digit>& digits) {
    enum class Gap { none, blanks, dot, parts };
    struct Group {
        std::size_t firstDigit;
        std::size_t length;
        Gap before;
        UChar32 dotBefore;
    };
    std::vector<Group> groups;
    std::size_t digitIndex = 0;
    int blanks = 0, dots = 0;
    bool other = false;
    UChar32 dot = 0;
    for (const auto& c : input) {
        if (c.kind != Character::digit) {
            blanks += c.kind == Character::blank;
            dots += c.kind == Character::dot;
            other = other || c.kind == Character::other;
            if (c.kind == Character::dot) dot = c.code;
            continue;
        }
        const bool adjacent = blanks == 0 && dots == 0 && !other;
        if (adjacent && !groups.empty()) {
            ++groups.back().length;
        } else {
            Gap gap = Gap::parts;
            if (!other && dots == 0 && blanks <= 2) gap = Gap::blanks;
            if (!other && dots == 1 && blanks == 0) gap = Gap::dot;
            groups.push_back({digitIndex, 1, groups.empty() ? Gap::parts : gap, dot});
        }
        ++digitIndex;
        blanks = dots = 0;
        other = false;
    }
    // Chains: groups joined by single dots or slashes.
    for (std::size_t first = 0; first < groups.size();) {
        std::size_t last = first;
        while (last + 1 < groups.size() && groups[last + 1].before == Gap::dot) ++last;
        bool oneSeparator = true;
        std::vector<std::size_t> lengths;
        std::size_t total = 0;
        for (std::size_t g = first; g <= last; ++g) {
            lengths.push_back(groups[g].length);
            total += groups[g].length;
            if (g > first && groups[g].dotBefore != groups[first + 1].dotBefore) oneSeparator = false;
        }
        bool fours = lengths.size() >= 2;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (i + 1 < lengths.size() ? lengths[i] != 4 : lengths[i] < 1 || lengths[i] > 4) fours = false;
        }
        const bool amexOrDiners =
            lengths == std::vector<std::size_t>{4, 6, 5} || lengths == std::vector<std::size_t>{4, 6, 4};
        const bool shaped = oneSeparator && total >= 13 && total <= 19 && (fours || amexOrDiners);
        for (std::size_t g = first; g <= last; ++g) {
            const auto& group = groups[g];
            const bool joins = group.before == Gap::blanks || (g > first && shaped);
            digits[group.firstDigit].joinsPrevious = joins;
            for (std::size_t k = 1; k < group.length; ++k) digits[group.firstDigit + k].joinsPrevious = true;
        }
        first = last + 1;
    }
}

void checkMaskedExactlyTheMiddlesOfCardNumbers(const std::vector<Digit>& digits) {
    std::vector<bool> middle(digits.size(), false);
    for (std::size_t runStart = 0; runStart < digits.size();) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < digits.size() && digits[runEnd].joinsPrevious) ++runEnd;
        for (std::size_t first = runStart; first < runEnd; ++first) {
            for (std::size_t length = 13; length <= 19 && first + length <= runEnd; ++length) {
                if (!passesLuhn(digits, first, length)) continue;
                bool survives = true;
                for (std::size_t k = first; k < first + length; ++k) survives = survives && !digits[k].masked;
                if (survives) std::abort();  // a card number left in clear
                for (std::size_t k = first + 6; k + 4 < first + length; ++k) middle[k] = true;
            }
        }
        runStart = runEnd;
    }
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (digits[k].masked && !middle[k]) std::abort();  // a digit hidden that no card number holds
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::text(data, size);
    const auto logged = tarvo::foundation::maskCardNumbersInText(input);
    const auto characters = charactersOf(input);
    auto digits = digitsMatching(characters, logged);
    markJoins(characters, digits);
    checkMaskedExactlyTheMiddlesOfCardNumbers(digits);
    return 0;
}
