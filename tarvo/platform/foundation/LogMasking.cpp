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

// How the card-number scrub reads a log line: digits of any script; blanks and dashes, which join the
// groups of a number however it was typed, formatted or pasted; dots and slashes, which join them only
// where the number is printed as cards are; and everything else.
struct Unit {
    enum Kind { other, digit, blank, dot } kind = other;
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

Unit unitAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {  // most of a log line
        if (c >= '0' && c <= '9') return {Unit::digit, c - '0', 0, 1};
        if (c == '.' || c == '/') return {Unit::dot, 0, c, 1};
        if (c == ' ' || c == '-' || c == '\t') return {Unit::blank, 0, 0, 1};
        return {};
    }
    std::size_t length = 1;
    const char32_t code = decodeUtf8(text, i, length);
    if (isDotOrSlash(code)) return {Unit::dot, 0, code, length};
    if (isBlankOrDash(code)) return {Unit::blank, 0, 0, length};
    if (const int value = decimalDigitValue(code); value >= 0) return {Unit::digit, value, 0, length};
    return {Unit::other, 0, 0, length};
}

// Whether a digit may start with this byte: an ASCII digit, or the lead byte of a decimal digit of
// another script (U+0660-U+07FF: D9, DB, DF; U+0966-U+1C59: E0, E1; U+A620-U+ABF9: EA; U+FF10: EF;
// the rest above U+FFFF: F0). Accented letters and most other text are passed over without decoding.
bool isDigitLead(unsigned char c) {
    switch (c) {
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

// Up to this many blanks and dashes in a row still join two digits into one run ("4111  1111  1111  1111").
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

namespace {

struct Digit {
    std::size_t offset;  // in bytes
    std::size_t length;
    int value;
};

// The Luhn windows of the runs of joined digits, fed one digit at a time and keeping only the last ones:
// every window of 13 to 19 digits that passes the Luhn check loses the digits between its first six and
// last four. Masking the union of those middles leaves no valid window behind: the digits left in clear
// only form windows that were already there, and each valid one lost its middle.
class LuhnWindows {
  public:
    explicit LuhnWindows(std::string_view text) : text_(text) {}

    // The next digit starts a new run.
    void cut() { count_ = 0; }

    void add(const Digit& digit) {
        if (count_ == 0) sums_[0] = {0, 0};
        const std::size_t k = count_++;
        digits_[k % kKept] = digit;
        const int doubled = digit.value * 2 > 9 ? digit.value * 2 - 9 : digit.value * 2;
        const bool even = k % 2 == 0;
        const Sums before = sums_[k % kKept];
        sums_[count_ % kKept] = {addModulo10(before.endingEven, even ? digit.value : doubled),
                                 addModulo10(before.endingOdd, even ? doubled : digit.value)};
        if (count_ < kShortestCardNumber) return;
        const int after = even ? sums_[count_ % kKept].endingEven : sums_[count_ % kKept].endingOdd;
        for (std::size_t length = std::min(kLongestCardNumber, count_); length >= kShortestCardNumber;
             --length) {
            const std::size_t first = count_ - length;
            const int upTo = even ? sums_[first % kKept].endingEven : sums_[first % kKept].endingOdd;
            if (after != upTo) continue;  // the window's sum is no multiple of 10
            // The longest valid window ending here hides the most.
            if (maskedLengths_.empty()) maskedLengths_.resize(text_.size());
            for (std::size_t m = first + 6; m + 4 <= k; ++m) {
                maskedLengths_[digits_[m % kKept].offset] =
                    static_cast<std::uint8_t>(digits_[m % kKept].length);
            }
            break;
        }
    }

    // The text with every masked digit turned into an asterisk; a full-width one, as wide as the digit,
    // for a full-width digit.
    std::string masked() const {
        if (maskedLengths_.empty()) return std::string(text_);
        std::string out;
        out.reserve(text_.size());
        for (std::size_t i = 0; i < text_.size();) {
            const auto masked =
                std::find_if(maskedLengths_.begin() + static_cast<std::ptrdiff_t>(i), maskedLengths_.end(),
                             [](std::uint8_t length) { return length != 0; });
            const auto next = static_cast<std::size_t>(masked - maskedLengths_.begin());
            out.append(text_, i, next - i);
            if (next == text_.size()) break;
            const bool fullWidth = *masked == 3 && text_.compare(next, 2, "\xEF\xBC") == 0;
            out += fullWidth ? kFullWidthAsterisk : "*";
            i = next + *masked;
        }
        return out;
    }

  private:
    static constexpr std::size_t kKept = 32;  // more than the longest window and the sum before it
    // The Luhn sums (modulo 10) of the run before a digit, for a window ending at an even and at an odd
    // index of the run: the last digit of a window counts once, the one before it twice (less 9 when
    // over 9), and so on.
    struct Sums {
        int endingEven;
        int endingOdd;
    };

    std::string_view text_;
    // Left unset: each entry is written before it is read (sums_[0] whenever a run begins).
    std::array<Digit, kKept> digits_;          // digit k of the run at k % kKept
    std::array<Sums, kKept> sums_;             // the sums before digit k at k % kKept
    std::size_t count_ = 0;                    // digits in the current run
    std::vector<std::uint8_t> maskedLengths_;  // by byte offset: the length of a masked digit there
};

// A number printed with dots or slashes between its groups joins them only when it is printed as cards
// are: one of them throughout, in groups of four (the last one to four digits), or four, six and five,
// or four, six and four, 13 to 19 digits in all. Its first group goes to the windows at once, since it
// joins what stands before it either way; the later ones wait until the chain of groups ends.
class DottedChain {
  public:
    enum State { none, pending, unshaped };

    State state() const { return state_; }

    // A chain begins with a dot or slash after a group of `firstGroup` digits, `digit` after it.
    void begin(std::size_t firstGroup, char32_t separator, const Digit& digit, LuhnWindows& windows) {
        if (firstGroup != 4) {
            state_ = unshaped;
            windows.cut();
            windows.add(digit);
            return;
        }
        state_ = pending;
        separator_ = separator;
        groups_ = {4};
        groupCount_ = 1;
        heldCount_ = 0;
        startGroup(digit, windows);
    }

    // A later group, after the same kind of separator or another.
    void nextGroup(char32_t separator, const Digit& digit, LuhnWindows& windows) {
        if (state_ == pending && (separator != separator_ || groupCount_ == groups_.size())) release(windows);
        if (state_ == unshaped) {
            windows.cut();
            windows.add(digit);
            return;
        }
        startGroup(digit, windows);
    }

    // Another digit of the last group.
    void sameGroup(const Digit& digit, LuhnWindows& windows) {
        if (state_ != pending) {
            windows.add(digit);
            return;
        }
        ++groups_[groupCount_ - 1];
        hold(digit, windows);
    }

    // The chain ends: its groups join when it has a card's shape.
    void end(LuhnWindows& windows) {
        if (state_ == pending && isCardShaped()) {
            for (std::size_t i = 0; i < heldCount_; ++i) windows.add(held_[i]);
        } else if (state_ == pending) {
            release(windows);
        }
        state_ = none;
    }

  private:
    static constexpr std::size_t kMostGroups = 5;

    void startGroup(const Digit& digit, LuhnWindows& windows) {
        groups_[groupCount_++] = 1;
        hold(digit, windows);
    }

    void hold(const Digit& digit, LuhnWindows& windows) {
        held_[heldCount_++] = digit;
        std::size_t total = 0;
        for (std::size_t i = 0; i < groupCount_; ++i) total += groups_[i];
        // Past the longest card or its longest group it is a shape no card has.
        if (total > kLongestCardNumber || groups_[groupCount_ - 1] > 6) release(windows);
    }

    // Its groups go to the windows as runs of their own.
    void release(LuhnWindows& windows) {
        std::size_t next = 0;
        for (std::size_t g = 1; g < groupCount_; ++g) {
            windows.cut();
            for (std::size_t i = 0; i < groups_[g]; ++i) windows.add(held_[next++]);
        }
        state_ = unshaped;
    }

    bool isCardShaped() const {
        std::size_t total = 0;
        bool fours = true;  // every group but the last has four digits, the last one to four
        for (std::size_t i = 0; i < groupCount_; ++i) {
            total += groups_[i];
            fours = fours && (i + 1 == groupCount_ ? groups_[i] <= 4 : groups_[i] == 4);
        }
        if (total < kShortestCardNumber || total > kLongestCardNumber) return false;
        return fours || (groupCount_ == 3 && groups_[1] == 6 && (groups_[2] == 5 || groups_[2] == 4));
    }

    State state_ = none;
    char32_t separator_ = 0;
    std::array<std::size_t, kMostGroups> groups_{};  // digits in each group, the first one's four included
    std::size_t groupCount_ = 0;
    std::array<Digit, kLongestCardNumber> held_;  // the digits after the first group (written before read)
    std::size_t heldCount_ = 0;
};

// What stands between the last digit and the next one.
struct Gap {
    int blanks = 0;  // blanks and dashes
    int dots = 0;    // dots and slashes
    char32_t dot = 0;

    // Nothing it may still become joins two digits.
    bool breaks() const { return blanks > kMaxSeparatorsInARow || dots > 1 || (dots > 0 && blanks > 0); }
};

}  // namespace

std::string maskCardNumbersInText(std::string_view text) {
    LuhnWindows windows(text);
    DottedChain chain;
    bool inNumber = false;  // a digit came, and since then only blanks, dashes, dots and slashes
    std::size_t group = 0;  // digits in the current group, with nothing between them
    Gap gap;
    const auto endNumber = [&] {
        chain.end(windows);
        windows.cut();
        inNumber = false;
        gap = {};
    };
    for (std::size_t i = 0; i < text.size();) {
        if (!inNumber) {
            i = nextDigitLead(text, i);  // outside a number only a digit matters
            if (i == text.size()) break;
        }
        const auto unit = unitAt(text, i);
        const Digit digit{i, unit.length, unit.value};
        i += unit.length;
        if (unit.kind == Unit::other) {
            if (inNumber) endNumber();
            continue;
        }
        if (unit.kind != Unit::digit) {
            if (!inNumber) continue;
            if (unit.kind == Unit::blank) ++gap.blanks;
            if (unit.kind == Unit::dot) ++gap.dots, gap.dot = unit.character;
            if (gap.breaks()) endNumber();
            continue;
        }
        if (!inNumber) {
            windows.add(digit);
            group = 1;
        } else if (gap.blanks == 0 && gap.dots == 0) {
            chain.sameGroup(digit, windows);
            ++group;
        } else if (gap.dots == 0) {
            chain.end(windows);
            windows.add(digit);
            group = 1;
        } else {
            if (chain.state() == DottedChain::none) {
                chain.begin(group, gap.dot, digit, windows);
            } else {
                chain.nextGroup(gap.dot, digit, windows);
            }
            group = 1;
        }
        inNumber = true;
        gap = {};
    }
    chain.end(windows);
    return windows.masked();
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
