/*
 * Turns a JSON object into compact text; arrays, scalars and null are refused before the encoder
 * is called.
 */
#include "tarvo/checkout/JsonString.h"

#include "tarvo/platform/foundation/JsonEncoder.h"

namespace tarvo {

std::optional<std::string> jsonString(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return std::nullopt;
    return foundation::serializeJson(dictionary, foundation::JsonWriting::compact);
}

}  // namespace tarvo
