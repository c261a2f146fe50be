// The card-number validator and the hexadecimal colour parser over arbitrary text.
#include "fuzz/FuzzSupport.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/ValidateCard.h"
#include "tarvo/util/Validations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::text(data, size);
    tarvo::fuzz::expectingOnly([&] {
        tarvo::ValidateCard::validate(input);
        tarvo::ValidateCard::typeCheckingPrefixOnly(input);
        tarvo::colorFromHexString(input);
    });
    return 0;
}
