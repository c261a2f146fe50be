#pragma once

#include <optional>
#include <string_view>

namespace tarvo {

// The card brands the validator knows, in declaration order. Each has a text raw value: the case name,
// except "AMEX" for AmericanExpress.
enum class CreditCardType {
    JCB,
    Discover,
    DinersClub,
    AmericanExpress,
    Cmr,
    Maestro,
    Visa,
    VisaElectron,
    BancoRipley,
    TarjetaRipley,
    MasterCard,
    NotRecognized,
};

std::string_view rawValue(CreditCardType type);

// The brand whose raw value equals the text exactly (case-sensitive), else none.
std::optional<CreditCardType> creditCardTypeFromRawValue(std::string_view raw);

}  // namespace tarvo
