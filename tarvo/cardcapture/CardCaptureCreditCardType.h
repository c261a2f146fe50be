#pragma once

#include <cstdint>

namespace tarvo {

// A card type as the host sees it: a signed integer whose recognised values are character codes.
using CardCaptureCreditCardType = std::int64_t;

inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeUnrecognized = 0;
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeAmbiguous = 1;
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeAmex = '3';
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeJCB = 'J';
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeVisa = '4';
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeMastercard = '5';
inline constexpr CardCaptureCreditCardType CardCaptureCreditCardTypeDiscover = '6';

// Neither unrecognised nor ambiguous.
constexpr bool isRecognizedCardType(CardCaptureCreditCardType type) {
    return type != CardCaptureCreditCardTypeUnrecognized && type != CardCaptureCreditCardTypeAmbiguous;
}

}  // namespace tarvo
