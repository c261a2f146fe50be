/*
 * Converts card brands to and from their text through one table indexed by the enum's numeric
 * value.
 */
#include "tarvo/util/CreditCardType.h"

#include <array>

namespace tarvo {

namespace {

// Must keep the enum's order and length: index 3 is AmericanExpress, hence "AMEX" there.
constexpr std::array<std::string_view, 12> kRawValues = {
    "JCB",  "Discover",     "DinersClub",  "AMEX",          "Cmr",        "Maestro",
    "Visa", "VisaElectron", "BancoRipley", "TarjetaRipley", "MasterCard", "NotRecognized",
};

}  // namespace

std::string_view rawValue(CreditCardType type) {
    return kRawValues[static_cast<std::size_t>(type)];
}

std::optional<CreditCardType> creditCardTypeFromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (kRawValues[i] == raw) return static_cast<CreditCardType>(i);
    }
    return std::nullopt;
}

}  // namespace tarvo
