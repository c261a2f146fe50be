#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tarvo/util/CreditCardType.h"

namespace tarvo {

// One leading-digit rule of a brand: the first `prefixLength` characters, read as a decimal number,
// must lie in rangeStart...rangeEnd.
struct CreditCardPrefix {
    constexpr CreditCardPrefix(std::int64_t rangeStart, std::int64_t rangeEnd, std::int64_t length)
        : rangeStart(rangeStart), rangeEnd(rangeEnd), prefixLength(length) {}

    std::int64_t rangeStart;
    std::int64_t rangeEnd;
    std::int64_t prefixLength;
};

// The rule set of one brand, and the static checks that run a card number against the brands.
// Numbers are UTF-8 text; white space is removed before any check, nothing else is.
class ValidateCard {
  public:
    ValidateCard(std::vector<CreditCardPrefix> prefixes, std::vector<std::int64_t> lengths);
    explicit ValidateCard(CreditCardType type);

    const std::vector<CreditCardPrefix>& prefixes() const { return prefixes_; }
    const std::vector<std::int64_t>& lengths() const { return lengths_; }

    // True when every requested check passes: a known length, a brand of `types` by prefix whose
    // lengths admit the number, and the Luhn check digit.
    static bool validate(std::string_view creditCardNumber, bool validatePrefix, bool validateLength,
                         bool useLuhnAlgorithm, std::span<const CreditCardType> types);
    static bool validate(std::string_view creditCardNumber);

    // The first brand of the list whose prefixes match the number (or its leading part), else
    // NotRecognized.
    static CreditCardType typeCheckingPrefixOnly(std::string_view creditCardNumber,
                                                 std::span<const CreditCardType> checkOnlyFromTypes);
    static CreditCardType typeCheckingPrefixOnly(std::string_view creditCardNumber);

    // The eleven known brands in matching order (which settles overlapping prefixes).
    static std::span<const CreditCardType> allTypes();

  private:
    std::vector<CreditCardPrefix> prefixes_;
    std::vector<std::int64_t> lengths_;
};

}  // namespace tarvo
