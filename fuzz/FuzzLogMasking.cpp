// The log scrub over arbitrary text: no window of 13 to 19 digits that passes the Luhn check survives it,
// and it changes nothing but digits (into asterisks).
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tarvo/platform/foundation/LogMasking.h"

namespace {

// Read on its own, as the scrub promises to: ASCII and full-width digits; up to two separators in a row
// join two digits into one run: blank, tab, dash, dot, slash, and the no-break, narrow no-break, thin and
// ideographic spaces and the full-width dash.
struct Character {
    int digit = -1;  // -1 when not a digit
    bool separator = false;
    std::size_t length = 1;
};

Character characterAt(std::string_view text, std::size_t i) {
    const std::string_view rest = text.substr(i);
    if (rest[0] >= '0' && rest[0] <= '9') return {rest[0] - '0', false, 1};
    for (const char ascii : {' ', '\t', '-', '.', '/'}) {
        if (rest[0] == ascii) return {-1, true, 1};
    }
    for (int d = 0; d < 10; ++d) {
        const char fullWidth[] = {'\xEF', '\xBC', static_cast<char>(0x90 + d)};
        if (rest.starts_with(std::string_view(fullWidth, 3))) return {d, false, 3};
    }
    if (rest.starts_with("\xC2\xA0")) return {-1, true, 2};
    for (const std::string_view wide : {"\xE2\x80\xAF", "\xE2\x80\x89", "\xE3\x80\x80", "\xEF\xBC\x8D"}) {
        if (rest.starts_with(wide)) return {-1, true, 3};
    }
    return {};
}

bool passesLuhn(const std::vector<int>& digits, std::size_t first, std::size_t length) {
    int sum = 0;
    for (std::size_t k = 0; k < length; ++k) {
        int d = digits[first + length - 1 - k];
        if (k % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

void checkNoCardNumberSurvives(std::string_view text) {
    std::vector<std::vector<int>> runs(1);
    int separators = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = characterAt(text, i);
        i += c.length;
        if (c.digit >= 0) {
            if (separators > 2) runs.emplace_back();
            runs.back().push_back(c.digit);
            separators = 0;
        } else if (c.separator) {
            ++separators;
        } else {
            runs.emplace_back();
            separators = 0;
        }
    }
    for (const auto& run : runs) {
        for (std::size_t first = 0; first < run.size(); ++first) {
            for (std::size_t length = 13; length <= 19 && first + length <= run.size(); ++length) {
                if (passesLuhn(run, first, length)) std::abort();
            }
        }
    }
}

// Same length, and every byte the same but where a digit turned into an asterisk (full-width for a
// full-width digit).
void checkOnlyDigitsChanged(std::string_view in, std::string_view out) {
    if (in.size() != out.size()) std::abort();
    for (std::size_t i = 0; i < in.size();) {
        const auto c = characterAt(in, i);
        const auto was = in.substr(i, c.length);
        const auto is = out.substr(i, c.length);
        const bool masked = c.digit >= 0 && is == (c.length == 1 ? "*" : "\xEF\xBC\x8A");
        if (was != is && !masked) std::abort();
        i += c.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::text(data, size);
    const auto logged = tarvo::foundation::maskCardNumbersInText(input);
    checkOnlyDigitsChanged(input, logged);
    checkNoCardNumberSurvives(logged);
    return 0;
}
